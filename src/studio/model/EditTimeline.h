#pragma once

#include <QList>
#include <optional>

class StudioSettings;

// The mapping between source time (seconds into the recording) and output time (seconds
// into the edited movie) that a project's trims, cuts and speed-ups make. A plain value,
// immutable once built, so a compositing thread may read it without a lock.
class EditTimeline {
public:
    // One kept span of the source, played at `rate` from `outputStart` on.
    struct Piece {
        double sourceStart = 0;
        double sourceEnd = 0;
        double rate = 1; // > 0; 1 is normal speed
        double outputStart = 0;

        double outputLength() const { return (sourceEnd - sourceStart) / rate; }
        double outputEnd() const { return outputStart + outputLength(); }
        friend bool operator==(const Piece&, const Piece&) = default;
    };

    // No pieces: every mapping is the identity or 0.
    EditTimeline() = default;
    // The timeline of `settings` over a recording of `sourceDuration` seconds. It reads only
    // the trims and the clip edits. At least 0.5 s of the source is kept; cuts remove their
    // spans; speed edits (rate > 0, the earliest start winning where they overlap) split
    // pieces at their bounds; slivers of 0.001 s or less are not played. When the cuts
    // remove everything, the one piece is the whole recording (at least 0.01 s) at normal
    // speed.
    EditTimeline(const StudioSettings& settings, double sourceDuration);

    const QList<Piece>& pieces() const { return pieces_; }
    double sourceDuration() const { return sourceDuration_; }
    // The output end of the last piece; 0 without pieces.
    double outputDuration() const;

    // Output second to source second, for every input: before 0 the first piece's start,
    // past the end the last piece's end; a time on a piece boundary belongs to the later
    // piece.
    double source(double output) const;
    // Source second to output second; none when that moment is trimmed away or cut. Piece
    // ends take 0.0001 s of tolerance.
    std::optional<double> output(double source) const;
    // Like output(), but a moment that is not played maps to where playing resumes, and
    // one after every piece to the output duration.
    double outputClamped(double source) const;

    friend bool operator==(const EditTimeline&, const EditTimeline&) = default;

private:
    QList<Piece> pieces_;
    double sourceDuration_ = 0;
};
