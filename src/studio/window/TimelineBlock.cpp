/*
 * Turns the project's camera spans, clip edits, zoom segments and effects into flat blocks that
 * carry their own colours, title and symbol. of() walks each list and hands every span to the
 * builder of its kind; each builder starts from blockOver(), which copies id and range and sets
 * the shortest length, and then adds the look. The selection is marked afterwards in one place, so
 * the builders know nothing of it. Start and end stay in seconds here, while lane() supplies the
 * vertical place from TimelineGeometry.
 */
#include "studio/window/TimelineBlock.h"

#include "design/DS.h"
#include "studio/model/CameraSpan.h"
#include "studio/model/ClipEdit.h"
#include "studio/model/EffectSpan.h"
#include "studio/model/StudioSettings.h"
#include "studio/model/ZoomSegment.h"
#include "studio/window/TimelineGeometry.h"

#include <cmath>

namespace {

using Kind = TimelineBlock::Kind;

// Both the kind and the id must match; with no selection the first test ends the expression before
// anything is dereferenced.
bool isSelected(const std::optional<StudioModel::Selection>& selection, Kind kind,
                const QUuid& id) {
    return selection && selection->kind == kind && selection->id == id;
}

// The colour is taken by value, so the shared palette entry passed in keeps its own alpha.
QColor withOpacity(QColor color, double opacity) {
    color.setAlphaF(float(opacity));
    return color;
}

// A block over a span's range; its look is filled in by its kind.
template <typename Span> TimelineBlock blockOver(Kind kind, const Span& span, double minLength) {
    TimelineBlock b;
    b.kind = kind;
    b.id = span.id;
    b.start = span.start;
    b.end = span.end;
    b.minLength = minLength;
    return b;
}

// A cut gets one translucent colour on both edges and a fixed title. Every other kind is treated
// as a speed change and titled by its rate, so a new ClipEdit kind would land in that branch too.
TimelineBlock clipBlock(const ClipEdit& edit) {
    TimelineBlock b = blockOver(Kind::clip, edit, 0.3);
    if (edit.kind == ClipEdit::Kind::cut) {
        b.leading = b.trailing = withOpacity(DS::record, 0.7);
        b.title = QStringLiteral("Cut");
        b.symbol = QStringLiteral("scissors");
    } else {
        b.leading = QColor(255, 179, 64);
        b.trailing = QColor(255, 138, 61);
        b.title = TimelineBlock::rateTitle(edit.rate);
        b.symbol = QStringLiteral("hare.fill");
    }
    return b;
}

TimelineBlock zoomBlock(const ZoomSegment& zoom) {
    TimelineBlock b = blockOver(Kind::zoom, zoom, 0.6);
    b.leading = QColor::fromRgbF(0.55f, 0.45f, 1.0f);
    b.trailing = QColor::fromRgbF(0.2f, 0.75f, 1.0f);
    b.title = TimelineBlock::zoomTitle(zoom.scale, zoom.isLoupe());
    // The loupe test comes first: a loupe segment that also follows shows the loupe symbol, and
    // `follow` only decides between the other two.
    b.symbol = zoom.isLoupe() ? QStringLiteral("magnifyingglass.circle")
               : zoom.follow  ? QStringLiteral("scope")
                              : QStringLiteral("plus.magnifyingglass");
    return b;
}

// Blur and pixelate share a colour on purpose of the switch and differ by symbol. There is no
// default case, so a new effect kind needs its own colour and symbol here.
TimelineBlock effectBlock(const EffectSpan& effect) {
    TimelineBlock b = blockOver(Kind::effect, effect, 0.3);
    QColor colour;
    switch (effect.kind) {
    case EffectSpan::Kind::blur:
        colour = QColor(47, 185, 168);
        b.symbol = QStringLiteral("drop.halffull");
        break;
    case EffectSpan::Kind::pixelate:
        colour = QColor(47, 185, 168);
        b.symbol = QStringLiteral("square.grid.3x3.fill");
        break;
    case EffectSpan::Kind::highlight:
        colour = QColor(231, 197, 72);
        b.symbol = QStringLiteral("rectangle.dashed.badge.record");
        break;
    case EffectSpan::Kind::hideCursor:
        colour = QColor(122, 129, 148);
        b.symbol = QStringLiteral("cursorarrow.slash");
        break;
    }
    b.title = title(effect.kind);
    b.leading = b.trailing = withOpacity(colour, 0.85);
    return b;
}

// The gradient is the same for every layout; only title and symbol tell them apart. The shortest
// length is 1 second, against 0.6 for zooms and 0.3 for clip edits and effects.
TimelineBlock cameraBlock(const CameraSpan& span) {
    TimelineBlock b = blockOver(Kind::camera, span, 1.0);
    b.leading = QColor(226, 92, 154);
    b.trailing = QColor(155, 92, 246);
    switch (span.layout) {
    case CameraLayout::overlay:
        b.title = QStringLiteral("Bubble");
        b.symbol = QStringLiteral("pip");
        break;
    case CameraLayout::side:
        b.title = QStringLiteral("Side");
        b.symbol = QStringLiteral("rectangle.split.2x1");
        break;
    case CameraLayout::camera:
        b.title = QStringLiteral("Full");
        b.symbol = QStringLiteral("person.crop.rectangle");
        break;
    case CameraLayout::screen:
        b.title = QStringLiteral("None");
        b.symbol = QStringLiteral("rectangle");
        break;
    }
    return b;
}

} // namespace

QList<TimelineBlock> TimelineBlock::of(const StudioSettings& settings,
                                       const std::optional<StudioModel::Selection>& selection,
                                       bool hasCamera) {
    QList<TimelineBlock> blocks;
    // Camera spans count only when they will be appended, so the reserved size is exactly the
    // number of blocks made below.
    blocks.reserve((hasCamera ? settings.cameraSpans().size() : 0) + settings.clipEdits().size() +
                   settings.segments().size() + settings.effects().size());
    // The flag is set before the block is moved into the list, since the moved-from block is of no
    // further use.
    const auto add = [&](TimelineBlock block) {
        block.selected = isSelected(selection, block.kind, block.id);
        blocks.append(std::move(block));
    };
    // Without a camera the project may still hold camera spans; they are skipped and stay
    // untouched in the settings.
    if (hasCamera)
        for (const CameraSpan& span : settings.cameraSpans())
            add(cameraBlock(span));
    for (const ClipEdit& edit : settings.clipEdits())
        add(clipBlock(edit));
    for (const ZoomSegment& zoom : settings.segments())
        add(zoomBlock(zoom));
    for (const EffectSpan& effect : settings.effects())
        add(effectBlock(effect));
    return blocks;
}

TimelineBlock::Lane TimelineBlock::lane(Kind kind) {
    switch (kind) {
    case Kind::clip:
        return {TimelineGeometry::kClipY, TimelineGeometry::kClipH};
    case Kind::zoom:
        return {TimelineGeometry::kZoomY, TimelineGeometry::kZoomH};
    case Kind::effect:
        return {TimelineGeometry::kFxY, TimelineGeometry::kFxH};
    case Kind::camera:
        return {TimelineGeometry::kCamY, TimelineGeometry::kCamH};
    }
    // Reached only by a value that names no kind; it yields a lane at 0 with no height.
    return {};
}

QString TimelineBlock::rateTitle(double rate) {
    // QString::asprintf formats in the C locale whatever the user's.
    if (std::isfinite(rate) && rate == std::floor(rate))
        return QString::asprintf("%.0f×", rate);
    // A rate that is not whole keeps one decimal even when it rounds to a whole number: 1.5 gives
    // "1.5×" and 1.96 gives "2.0×".
    return QString::asprintf("%.1f×", rate);
}

// The decimal always stays here, unlike in rateTitle(): a scale of 2 reads "2.0×".
QString TimelineBlock::zoomTitle(double scale, bool loupe) {
    return loupe ? QString::asprintf("Loupe %.1f×", scale) : QString::asprintf("%.1f×", scale);
}
