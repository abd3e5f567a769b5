#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

// Media laid out on an edited time axis: tracks of segments, each playing a range of one
// stream of a file at a range of the composition's time, or nothing (an empty segment).
// Times are whole ticks of 1/600 s, so that frame and sample times made from seconds add up
// without drift. A plain value: nothing is opened or decoded; the frame source and the
// audio mix read the files later.
namespace CompositionTime {
constexpr int64_t kTicksPerSecond = 600;
// Seconds to ticks, rounded half away from zero.
int64_t ticks(double seconds);
double seconds(int64_t ticks);
} // namespace CompositionTime

struct TickRange {
    int64_t start = 0;
    int64_t duration = 0;

    int64_t end() const { return start + duration; }
    // The overlap of two ranges; zero length (at the later start) when they do not meet.
    TickRange intersection(const TickRange& other) const;
    static TickRange fromTo(int64_t start, int64_t end) { return {start, end - start}; }
    friend bool operator==(const TickRange&, const TickRange&) = default;
};

struct CompositionSegment {
    bool empty = true;
    QString file; // the media file; empty for an empty segment
    int stream = -1;
    TickRange source; // on the file's clock; its length over the target's is the rate
    TickRange target; // on the composition's time axis
    friend bool operator==(const CompositionSegment&, const CompositionSegment&) = default;
};

class CompositionTrack {
public:
    enum class Kind { video, audio };

    CompositionTrack(int id, Kind kind)
        : id_(id)
        , kind_(kind) {}

    int id() const { return id_; }
    Kind kind() const { return kind_; }
    // Clockwise degrees that show the track's pictures upright.
    int rotation() const { return rotation_; }
    void setRotation(int degrees) { rotation_ = degrees; }

    // In time order, back to back from 0; the last one is never empty.
    const std::vector<CompositionSegment>& segments() const { return segments_; }
    // The end of the last segment; 0 when there is none.
    int64_t end() const;

    // Inserts `source` of stream `stream` of `file` at `at`: what lay at or after `at` moves
    // later by the range's length; a gap before `at` becomes an empty segment. False (and
    // nothing changes) for an empty range or a negative time.
    bool insert(const QString& file, int stream, const TickRange& source, int64_t at);
    // Takes `range` out: later content moves earlier by its length.
    void remove(const TickRange& range);
    // Plays what lies in `range` over `duration` instead: faster or slower; later content
    // moves by the difference. Nothing for an empty range or a length below 1.
    void scale(const TickRange& range, int64_t duration);

    // The segment playing at composition time `t` (t within [target start, target end)).
    const CompositionSegment* segmentAt(int64_t t) const;

private:
    // Cuts the segment that straddles `t` in two at `t`.
    void splitAt(int64_t t);
    void dropTrailingEmpty();

    int id_;
    Kind kind_;
    int rotation_ = 0;
    std::vector<CompositionSegment> segments_;
};

class Composition {
public:
    // A new empty track with the next free identifier (1, 2, …).
    CompositionTrack& addTrack(CompositionTrack::Kind kind);
    void removeTrack(int id);
    CompositionTrack* track(int id);
    const CompositionTrack* track(int id) const;
    const std::vector<CompositionTrack>& tracks() const { return tracks_; }
    // Scales `range` in every track at once.
    void scale(const TickRange& range, int64_t duration);
    // The end of the longest track.
    int64_t duration() const;

private:
    std::vector<CompositionTrack> tracks_;
    int nextId_ = 1;
};

// Volumes of the audio tracks: a level from time 0 and linear ramps, after which the level
// stays at the ramp's end. A track without an input plays at level 1.
struct CompositionAudioMix {
    struct Ramp {
        TickRange range;
        float from = 0;
        float to = 0;
        friend bool operator==(const Ramp&, const Ramp&) = default;
    };
    struct Input {
        int track = 0;
        float volume = 1;
        std::vector<Ramp> ramps; // in time order, not overlapping
        // The level at composition time `t`.
        double level(int64_t t) const;
        friend bool operator==(const Input&, const Input&) = default;
    };
    std::vector<Input> inputs;

    const Input* input(int track) const;
};
