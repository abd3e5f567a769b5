#pragma once

#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <optional>

// The pointer path, clicks and key times of one recording, kept beside the video as
// "<base>.cursor.json" for the Studio, which only reads it.
//
// In memory `region` is in Qt's global coordinates (logical pixels, top-left origin). The
// file holds it in bottom-left global points: origin at the bottom-left corner of the
// primary output, y growing upwards. Only the file code below converts between the two.
// Positions are fractions of the region (x from its left edge, y from its top edge) and are
// not clamped. A finished track holds video times in seconds; a tracker's own track holds
// host-clock times.
struct CursorTrack {
    struct Sample {
        double t = 0;
        double x = 0;
        double y = 0;
        bool operator==(const Sample&) const = default;
    };
    // A click is a sample taken when a mouse button went down.
    using Click = Sample;

    QRectF region;
    QList<Sample> samples; // increasing t
    QList<Click> clicks;   // in the order taken
    bool cursorHidden = false;
    // The time of each key press; none until the first press is seen, so a recording
    // without key presses writes no "keys" while one whose presses all fell outside the
    // video writes an empty list.
    std::optional<QList<double>> keys;

    bool operator==(const CursorTrack&) const = default;

    // The pointer position at video time `t`: the straight-line blend of the samples around
    // it, the first or last sample's position outside them (at equal times, the last of
    // them); none without samples. Bisection, so a renderer may ask for every frame.
    std::optional<QPointF> position(double t) const;

    // "<folder>/<name without its last extension>.cursor.json" of a video file.
    static QString fileFor(const QString& videoPath);
    // The largest cursor file read (hours of samples).
    static constexpr qint64 kMaxFileBytes = 256LL * 1024 * 1024;

    // The compact JSON of the file ("region", "samples", "clicks", "cursorHidden", "keys"
    // when there are keys), with `region` flipped against `primaryFrame` (the primary
    // output's frame in Qt's global coordinates). None when a number is not finite (a
    // region of zero width or height), since such a track cannot be written.
    std::optional<QByteArray> toJson(const QRectF& primaryFrame) const;
    // Reads the file's JSON; throws DecodingError when a required key is missing or has the
    // wrong type. Unknown keys are ignored.
    static CursorTrack fromJson(const QByteArray& bytes, const QRectF& primaryFrame);

    // Writes "<base>.cursor.json" beside `videoPath` atomically (0600). False on failure:
    // nothing is written and an older file stays as it was.
    bool save(const QString& videoPath) const;
    // The track in a cursor file; none when it cannot be read or decoded.
    static std::optional<CursorTrack> load(const QString& cursorFilePath);

    // The primary output's frame in Qt's global coordinates (empty without a screen).
    static QRectF primaryFrame();
};
