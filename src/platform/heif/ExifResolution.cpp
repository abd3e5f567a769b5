/*
 * Writes and reads an image's resolution as a small TIFF directory. make lays out the header,
 * three entries and two rationals at offsets computed in advance; read follows whatever offsets
 * the data holds, through helpers that check bounds and byte order, so a wrong offset yields no
 * value.
 */
#include "platform/heif/ExifResolution.h"

#include <QtEndian>
#include <cmath>

namespace ExifResolution {

namespace {
constexpr quint16 kXResolution = 0x011A;
constexpr quint16 kYResolution = 0x011B;
constexpr quint16 kResolutionUnit = 0x0128;
constexpr quint16 kTypeShort = 3;
constexpr quint16 kTypeRational = 5;

void put16(QByteArray& b, quint16 v) {
    b.append(char(v >> 8)).append(char(v & 0xFF));
}
void put32(QByteArray& b, quint32 v) {
    put16(b, quint16(v >> 16));
    put16(b, quint16(v & 0xFFFF));
}
} // namespace

QByteArray make(double dpi) {
    // Resolution as a rational with denominator 100 (e.g. 144 dpi = 14400/100).
    const quint32 numerator = quint32(std::lround(std::clamp(dpi, 1.0, 100000.0) * 100));
    QByteArray b("MM", 2);
    put16(b, 42);
    put32(b, 8); // IFD0 right after the header
    const quint32 entries = 3;
    // Header 8, entry count 2, three entries 36, next-IFD offset 4: the rationals start at byte
    // 50, the second at 58. A new entry moves both.
    const quint32 dataOffset = 8 + 2 + entries * 12 + 4;
    put16(b, quint16(entries));
    // TIFF wants entries in ascending tag order. A rational takes 8 bytes, too long for the 4-byte
    // value field, so the entry holds its offset.
    put16(b, kXResolution), put16(b, kTypeRational), put32(b, 1), put32(b, dataOffset);
    put16(b, kYResolution), put16(b, kTypeRational), put32(b, 1), put32(b, dataOffset + 8);
    // A SHORT sits in the first half of the value field: 2 for inch, then two bytes of padding.
    put16(b, kResolutionUnit), put16(b, kTypeShort), put32(b, 1), put16(b, 2), put16(b, 0);
    put32(b, 0); // no next IFD
    for (int i = 0; i < 2; ++i) {
        put32(b, numerator);
        put32(b, 100);
    }
    return b;
}

std::optional<double> read(const QByteArray& tiff) {
    const auto* d = reinterpret_cast<const uchar*>(tiff.constData());
    const qsizetype n = tiff.size();
    if (n < 8)
        return std::nullopt;
    const bool big = tiff.startsWith("MM");
    if (!big && !tiff.startsWith("II"))
        return std::nullopt;
    auto u16 = [&](qsizetype at) -> std::optional<quint32> {
        if (at < 0 || at + 2 > n)
            return std::nullopt;
        return big ? qFromBigEndian<quint16>(d + at) : qFromLittleEndian<quint16>(d + at);
    };
    auto u32 = [&](qsizetype at) -> std::optional<quint32> {
        if (at < 0 || at + 4 > n)
            return std::nullopt;
        return big ? qFromBigEndian<quint32>(d + at) : qFromLittleEndian<quint32>(d + at);
    };
    const auto ifd = u32(4);
    const auto count = ifd ? u16(*ifd) : std::nullopt;
    if (!count)
        return std::nullopt;
    std::optional<double> x;
    double perInch = 1; // ResolutionUnit 2 (inch) is the default
    for (quint32 i = 0; i < *count; ++i) {
        // Skips the 2-byte count, then 12 bytes per entry: with the directory at 8, entry 1 starts
        // at 22.
        const qsizetype entry = qsizetype(*ifd) + 2 + qsizetype(i) * 12;
        const auto tag = u16(entry), type = u16(entry + 2);
        // A directory that runs past the end counts as damaged, even if a resolution was already
        // found.
        if (!tag || !type)
            return std::nullopt;
        if (*tag == kXResolution && *type == kTypeRational) {
            const auto at = u32(entry + 8);
            const auto num = at ? u32(*at) : std::nullopt;
            const auto den = at ? u32(*at + 4) : std::nullopt;
            if (num && den && *den != 0)
                x = double(*num) / double(*den);
        } else if (*tag == kResolutionUnit && *type == kTypeShort) {
            const auto unit = u16(entry + 8);
            // Dots per centimetre become dots per inch: 56.69 gives about 144. The factor is
            // applied after the loop, so the order of the entries does not matter.
            if (unit && *unit == 3)
                perInch = 2.54;
        }
    }
    if (!x || !std::isfinite(*x * perInch))
        return std::nullopt;
    return *x * perInch;
}

} // namespace ExifResolution
