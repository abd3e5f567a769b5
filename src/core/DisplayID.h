#pragma once

#include <QHashFunctions>
#include <QtGlobal>

// One display of the desktop, the same across launches: the 32-bit FNV-1a hash of its RandR
// output name ("HDMI-1"), made by ScreenGeometry::displayID. Screens, the capture back end and
// the stored last area all name a display by it; the capture back end resolves it to its
// output. The value is what the settings file keeps.
class DisplayID {
public:
    constexpr DisplayID() = default;
    constexpr explicit DisplayID(quint32 value)
        : value_(value) {}

    constexpr quint32 value() const { return value_; }

    friend constexpr bool operator==(DisplayID, DisplayID) = default;

private:
    quint32 value_ = 0;
};

inline size_t qHash(DisplayID id, size_t seed = 0) noexcept {
    return qHash(id.value(), seed);
}
