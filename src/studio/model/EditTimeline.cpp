#include "studio/model/EditTimeline.h"

#include "studio/model/StudioSettings.h"

#include <algorithm>

namespace {

constexpr double minimumKept = 0.5;  // seconds of source always kept
constexpr double sliver = 0.001;     // pieces this short or shorter are not played
constexpr double tolerance = 0.0001; // of a source time at a piece's ends

struct Range {
    double start;
    double end;
};

} // namespace

EditTimeline::EditTimeline(const StudioSettings& settings, double sourceDuration)
    : sourceDuration_(sourceDuration) {
    const double d = sourceDuration;
    // 1. The kept range: at least 0.5 s, and the trim start never closer than that to the end.
    const double s = std::max(0.0, std::min(settings.trimStart(), d - minimumKept));
    const double e = std::max(s + minimumKept, std::min(d, settings.trimEnd().value_or(d)));
    QList<Range> kept{{s, e}};

    // 2. Cuts, in stored order; their boundary seconds stay in the kept ranges.
    for (const ClipEdit& cut : settings.clipEdits()) {
        if (cut.kind != ClipEdit::Kind::cut)
            continue;
        QList<Range> next;
        for (const Range& r : kept) {
            if (cut.end > r.start && r.end > cut.start) {
                if (cut.start > r.start)
                    next.append({r.start, cut.start});
                if (r.end > cut.end)
                    next.append({cut.end, r.end});
            } else {
                next.append(r);
            }
        }
        kept = std::move(next);
    }

    // 3. Speed edits by start; equal starts keep their stored order.
    QList<ClipEdit> speeds;
    for (const ClipEdit& edit : settings.clipEdits())
        if (edit.kind == ClipEdit::Kind::speed && edit.rate > 0)
            speeds.append(edit);
    std::stable_sort(speeds.begin(), speeds.end(),
                     [](const ClipEdit& a, const ClipEdit& b) { return a.start < b.start; });

    // 4. Pieces: each kept range split at every speed-edit bound inside it, so that each
    // piece lies wholly inside or outside an edit and its midpoint decides the rate.
    double position = 0;
    for (const Range& r : kept) {
        if (r.end - r.start <= sliver)
            continue;
        QList<double> bounds{r.start, r.end};
        for (const ClipEdit& speed : speeds)
            for (double t : {speed.start, speed.end})
                if (t > r.start && t < r.end)
                    bounds.append(t);
        std::sort(bounds.begin(), bounds.end());
        bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
        for (qsizetype i = 0; i + 1 < bounds.size(); ++i) {
            const double t = bounds[i];
            const double o = bounds[i + 1];
            if (o - t <= sliver)
                continue;
            const double mid = (t + o) / 2;
            double rate = 1;
            for (const ClipEdit& speed : speeds)
                if (speed.start <= mid && mid <= speed.end) {
                    rate = speed.rate;
                    break;
                }
            pieces_.append({t, o, rate, position});
            position += (o - t) / rate;
        }
    }

    // 5. Everything cut: the whole recording plays at normal speed, in the preview and the
    // export alike.
    if (pieces_.isEmpty())
        pieces_.append({0, std::max(0.01, d), 1, 0});
}

double EditTimeline::outputDuration() const {
    return pieces_.isEmpty() ? 0 : pieces_.last().outputEnd();
}

double EditTimeline::source(double output) const {
    if (pieces_.isEmpty())
        return output;
    const Piece* piece = &pieces_.last();
    for (const Piece& p : pieces_)
        if (p.outputEnd() > output) {
            piece = &p;
            break;
        }
    return piece->sourceStart + piece->rate * std::min(piece->outputLength(),
                                                       std::max(0.0, output - piece->outputStart));
}

std::optional<double> EditTimeline::output(double source) const {
    for (const Piece& p : pieces_)
        if (p.sourceStart - tolerance <= source && source <= p.sourceEnd + tolerance)
            return p.outputStart +
                   (std::clamp(source, p.sourceStart, p.sourceEnd) - p.sourceStart) / p.rate;
    return std::nullopt;
}

double EditTimeline::outputClamped(double source) const {
    if (const auto out = output(source))
        return *out;
    for (const Piece& p : pieces_)
        if (p.sourceStart >= source)
            return p.outputStart;
    return outputDuration();
}
