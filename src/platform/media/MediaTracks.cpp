/*
 * Turns a track kind into a fixed four-character code with a single switch.
 */
#include "platform/media/MediaTracks.h"

namespace MediaTracks {

QString typeText(Track::Kind kind) {
    switch (kind) {
    case Track::Kind::video:
        return QStringLiteral("vide");
    case Track::Kind::audio:
        return QStringLiteral("soun");
    case Track::Kind::subtitle:
        return QStringLiteral("sbtl");
    case Track::Kind::data:
        return QStringLiteral("meta");
    case Track::Kind::other:
        break;
    }
    // Reached by `other` and by values outside the enumerators; with no default, compilers can
    // warn about an unhandled kind.
    return QStringLiteral("????");
}

} // namespace MediaTracks
