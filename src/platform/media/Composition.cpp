#include "platform/media/Composition.h"

#include <algorithm>
#include <cmath>

namespace CompositionTime {

int64_t ticks(double seconds) {
    return int64_t(std::llround(seconds * kTicksPerSecond));
}

double seconds(int64_t ticks) {
    return double(ticks) / kTicksPerSecond;
}

} // namespace CompositionTime

TickRange TickRange::intersection(const TickRange& other) const {
    const int64_t s = std::max(start, other.start);
    const int64_t e = std::min(end(), other.end());
    return {s, std::max<int64_t>(0, e - s)};
}

int64_t CompositionTrack::end() const {
    return segments_.empty() ? 0 : segments_.back().target.end();
}

const CompositionSegment* CompositionTrack::segmentAt(int64_t t) const {
    auto it =
        std::upper_bound(segments_.begin(), segments_.end(), t,
                         [](int64_t v, const CompositionSegment& s) { return v < s.target.end(); });
    if (it == segments_.end() || it->target.start > t)
        return nullptr;
    return &*it;
}

void CompositionTrack::splitAt(int64_t t) {
    for (size_t i = 0; i < segments_.size(); ++i) {
        CompositionSegment& s = segments_[i];
        if (s.target.start < t && t < s.target.end()) {
            CompositionSegment tail = s;
            const int64_t head = t - s.target.start;
            // The source splits in proportion; with a rate other than 1 it rounds to a tick.
            const int64_t sourceHead =
                s.empty ? 0
                        : int64_t(std::llround(double(head) * double(s.source.duration) /
                                               double(s.target.duration)));
            s.target.duration = head;
            tail.target = TickRange::fromTo(t, tail.target.end());
            if (!s.empty) {
                s.source.duration = sourceHead;
                tail.source = TickRange::fromTo(tail.source.start + sourceHead, tail.source.end());
            }
            segments_.insert(segments_.begin() + long(i) + 1, tail);
            return;
        }
    }
}

void CompositionTrack::dropTrailingEmpty() {
    while (!segments_.empty() && (segments_.back().empty || segments_.back().target.duration <= 0))
        segments_.pop_back();
}

bool CompositionTrack::insert(const QString& file, int stream, const TickRange& source,
                              int64_t at) {
    if (source.duration <= 0 || at < 0)
        return false;
    const int64_t trackEnd = end();
    if (at > trackEnd)
        segments_.push_back({true, {}, -1, {}, TickRange::fromTo(trackEnd, at)});
    else
        splitAt(at);
    auto pos = std::find_if(segments_.begin(), segments_.end(),
                            [&](const CompositionSegment& s) { return s.target.start >= at; });
    for (auto it = pos; it != segments_.end(); ++it)
        it->target.start += source.duration;
    segments_.insert(pos, {false, file, stream, source, {at, source.duration}});
    return true;
}

void CompositionTrack::remove(const TickRange& range) {
    if (range.duration <= 0)
        return;
    splitAt(range.start);
    splitAt(range.end());
    std::vector<CompositionSegment> kept;
    for (CompositionSegment& s : segments_) {
        if (s.target.start >= range.start && s.target.end() <= range.end())
            continue;
        if (s.target.start >= range.end())
            s.target.start -= range.duration;
        kept.push_back(std::move(s));
    }
    segments_ = std::move(kept);
    dropTrailingEmpty();
}

void CompositionTrack::scale(const TickRange& range, int64_t duration) {
    if (range.duration <= 0 || duration < 1)
        return;
    splitAt(range.start);
    splitAt(range.end());
    const double factor = double(duration) / double(range.duration);
    for (CompositionSegment& s : segments_) {
        if (s.target.start >= range.end()) {
            s.target.start += duration - range.duration;
        } else if (s.target.start >= range.start) {
            const int64_t start =
                range.start + int64_t(std::llround(double(s.target.start - range.start) * factor));
            const int64_t end =
                range.start + int64_t(std::llround(double(s.target.end() - range.start) * factor));
            s.target = TickRange::fromTo(start, end);
        }
    }
    // A piece scaled to nothing plays no more.
    std::erase_if(segments_, [](const CompositionSegment& s) { return s.target.duration <= 0; });
    dropTrailingEmpty();
}

CompositionTrack& Composition::addTrack(CompositionTrack::Kind kind) {
    tracks_.emplace_back(nextId_++, kind);
    return tracks_.back();
}

void Composition::removeTrack(int id) {
    std::erase_if(tracks_, [id](const CompositionTrack& t) { return t.id() == id; });
}

CompositionTrack* Composition::track(int id) {
    for (CompositionTrack& t : tracks_)
        if (t.id() == id)
            return &t;
    return nullptr;
}

const CompositionTrack* Composition::track(int id) const {
    return const_cast<Composition*>(this)->track(id);
}

void Composition::scale(const TickRange& range, int64_t duration) {
    for (CompositionTrack& t : tracks_)
        t.scale(range, duration);
}

int64_t Composition::duration() const {
    int64_t d = 0;
    for (const CompositionTrack& t : tracks_)
        d = std::max(d, t.end());
    return d;
}

double CompositionAudioMix::Input::level(int64_t t) const {
    double value = volume;
    for (const Ramp& r : ramps) {
        if (t < r.range.start)
            break;
        if (t >= r.range.end() || r.range.duration <= 0) {
            value = r.to;
            continue;
        }
        const double p = double(t - r.range.start) / double(r.range.duration);
        return r.from + (r.to - r.from) * p;
    }
    return value;
}

const CompositionAudioMix::Input* CompositionAudioMix::input(int track) const {
    for (const Input& i : inputs)
        if (i.track == track)
            return &i;
    return nullptr;
}
