/*
 * Turns presses, drags and releases on the canvas into changes to the document and the view's
 * state. press() ends a text edit and stores the new gesture in the state's drag variant, drag()
 * advances it and returns the view area to repaint, and release() finishes it and sets the variant
 * back to None. Moving and resizing change the document's marks at each event, after a checkpoint
 * taken at the press. A drawn mark stays in the draft until release, and a crop stays in cropRect.
 * Each event makes its mapping anew, because a drag can change the page.
 */
#include "annotate/canvas/AnnotateCanvasPointer.h"

#include "annotate/canvas/AnnotateCanvasPainter.h"
#include "annotate/canvas/AnnotateCanvasTextEditor.h"
#include "annotate/canvas/AnnotateCanvasView.h"
#include "annotate/document/AnnotateDocument.h"
#include "annotate/document/AnnotationGeometry.h"

#include <QLineF>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace G = AnnotationGeometry;
namespace Drag = AnnotateCanvasDrag;

namespace {

// Zero counts as positive.
double signOf(double v) {
    return v < 0 ? -1 : 1;
}

// The crop keeps whole points: a rectangle on that grid is shown, labelled and cut alike.
QPointF wholePoint(QPointF p) {
    return QPointF(std::round(p.x()), std::round(p.y()));
}

// Shadows, strokes and handles reach this far beyond a mark's bounds, in view points.
constexpr double paintReach = 32;

} // namespace

// ---- press

void AnnotateCanvasPointer::press(QPointF v, Qt::KeyboardModifiers, int clickCount) {
    view_.setFocus(Qt::MouseFocusReason);
    // Read before the commit, which ends the edit; pressWithTool() still has to know that there
    // was one.
    const bool wasEditing = view_.state_.editingTextID.has_value();
    view_.commitTextEditing();
    const AnnotateCanvasMapping mapping = view_.mapping();
    if (!mapping.usable())
        return;
    const QPointF d = mapping.toDoc(v);
    AnnotateDocument& doc = view_.document();

    // A handle of the selection is grabbed whatever the tool.
    if (const auto selected = doc.selected()) {
        if (const auto index = handleIndex(mapping, v, *selected)) {
            // Taken before the first change; release() drops it again when the drag altered
            // nothing, so a plain click on a handle leaves no checkpoint.
            doc.checkpoint();
            const QList<QPointF> handles = G::handles(*selected);
            QPointF anchor;
            // A linear mark is held at its other end. The rest relies on four handles in order
            // round the box, so two steps on is the opposite corner: grabbing 3 anchors 1, as (3 +
            // 2) % 4 = 1.
            if (AnnotationTools::isLinear(selected->tool))
                anchor = *index == 0 ? selected->end : selected->start;
            else
                anchor = handles[(*index + 2) % 4];
            view_.state_.drag = Drag::Resizing{selected->id, *index, anchor};
            view_.update();
            return;
        }
    }
    pressWithTool(d, clickCount, wasEditing);
    view_.update();
}

void AnnotateCanvasPointer::pressWithTool(QPointF d, int clickCount, bool wasEditing) {
    AnnotateDocument& doc = view_.document();
    AnnotateCanvasState& state = view_.state_;
    switch (doc.tool()) {
    case AnnotationTool::select: {
        const auto hit = doc.hitTest(d);
        doc.select(hit);
        if (!hit)
            return;
        // The first click of a double click takes the other branch; its checkpoint goes at
        // release, because nothing moved.
        if (clickCount == 2 && hit->tool == AnnotationTool::text) {
            view_.beginEditing(*hit);
        } else {
            doc.checkpoint();
            state.drag = Drag::Moving{hit->id, d};
        }
        return;
    }
    case AnnotationTool::crop:
        state.cropRect.reset();
        // A press outside the image starts the crop at its edge: x = -15 becomes 0.
        state.drag = Drag::Cropping{clampToImage(d, doc.base().pointSize())};
        return;
    case AnnotationTool::text: {
        const auto hit = doc.hitTest(d);
        if (hit && hit->tool == AnnotationTool::text) {
            doc.select(hit);
            view_.beginEditing(*hit);
        } else if (!wasEditing) {
            // A press while editing only ends that edit.
            const Annotation text = newMark(AnnotationTool::text, d);
            if (doc.add(text))
                view_.beginEditing(text);
        }
        return;
    }
    case AnnotationTool::counter: {
        const auto selected = doc.selected();
        // With this tool a press moves the counter that is already selected. Anywhere else it adds
        // a new one at once, without a draft or a drag.
        if (selected && selected->tool == AnnotationTool::counter && G::hitTest(*selected, d, 2)) {
            doc.checkpoint();
            state.drag = Drag::Moving{selected->id, d};
        } else {
            doc.add(newMark(AnnotationTool::counter, d));
        }
        return;
    }
    default:
        break;
    }

    // Drawing tools: a press on the selection moves it, anywhere else starts a new mark.
    if (const auto selected = doc.selected(); selected && G::hitTest(*selected, d, 4)) {
        doc.checkpoint();
        state.drag = Drag::Moving{selected->id, d};
        return;
    }
    Annotation mark = newMark(doc.tool(), d);
    // A value left from an earlier stroke would pull this one onto that stroke's text line.
    state.highlighterSnapY.reset();
    if (mark.tool == AnnotationTool::highlighter && doc.textLines()) {
        for (const QRectF& line : *doc.textLines()) {
            if (!line.adjusted(-2, -3, 2, 3).contains(d))
                continue;
            const double mid = line.center().y();
            state.highlighterSnapY = mid;
            mark.exactWidth = true;
            mark.lineWidth = 1.15 * line.height();
            mark.points = {QPointF(d.x(), mid)};
            break;
        }
    }
    state.drag = Drag::Drawing{};
    state.draft = mark;
}

Annotation AnnotateCanvasPointer::newMark(AnnotationTool tool, QPointF d) const {
    const AnnotateDocument& doc = view_.document();
    Annotation a;
    a.tool = tool;
    a.start = d;
    a.end = d;
    a.color = doc.color();
    a.lineWidth = doc.lineWidth();
    // Fixed values for fields the tool may not use; the switch replaces those it needs with the
    // document's current style.
    a.fontSize = 24;
    a.textStyle = TextStyle::plain;
    a.arrowStyle = ArrowStyle::tapered;
    switch (tool) {
    case AnnotationTool::text:
        a.fontSize = doc.fontSize();
        a.textStyle = doc.textStyle();
        break;
    case AnnotationTool::counter:
        a.number = doc.nextCounterNumber();
        break;
    default:
        // The press point is the first of the stroke; dragDraft() builds on it.
        a.points = {d};
        a.arrowStyle = doc.arrowStyle();
        break;
    }
    return a;
}

// ---- drag

QRect AnnotateCanvasPointer::drag(QPointF v, Qt::KeyboardModifiers modifiers) {
    const AnnotateCanvasMapping before = view_.mapping();
    if (!before.usable() || std::holds_alternative<Drag::None>(view_.state_.drag))
        return {};
    const QPointF d = before.toDoc(v);
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    // Measured before the gesture advances: the returned area has to cover the old place, to clear
    // it, as well as the new one.
    const QRectF areaBefore = gestureArea();
    const bool cropShownBefore = cropShown();

    if (std::holds_alternative<Drag::Cropping>(view_.state_.drag))
        dragCrop(d, shift);
    else if (std::holds_alternative<Drag::Drawing>(view_.state_.drag)) {
        if (!dragDraft(d, shift))
            return {};
    } else
        dragMark(d, shift);

    // An image layer that grows the content moves the whole page; a crop that appears or
    // disappears dims or brightens all of it.
    if (view_.mapping() != before || cropShown() != cropShownBefore)
        return view_.rect();
    return areaBefore.united(gestureArea()).toAlignedRect().intersected(view_.rect());
}

void AnnotateCanvasPointer::dragMark(QPointF d, bool shift) {
    AnnotateDocument& doc = view_.document();
    // A copy, edited here and handed back through setAnnotations() below; changing it alone does
    // not touch the document.
    QList<Annotation> marks = doc.annotations();
    if (auto* moving = std::get_if<Drag::Moving>(&view_.state_.drag)) {
        const QPointF by = d - moving->last;
        for (Annotation& a : marks)
            if (a.id == moving->id)
                a.offset(by.x(), by.y());
        // The next event measures from here; without this, each step would add the earlier ones
        // again.
        moving->last = d;
    } else if (const auto* resizing = std::get_if<Drag::Resizing>(&view_.state_.drag)) {
        const QPointF anchor = resizing->anchor;
        for (Annotation& a : marks) {
            if (a.id != resizing->id)
                continue;
            if (a.tool == AnnotationTool::arrow && a.arrowStyle == ArrowStyle::curved &&
                resizing->handle == 2) {
                // Handle 2 bends the arrow. This case has to come before the linear one, which
                // takes any handle but 0 for the end.
                a.control = d;
            } else if (AnnotationTools::isLinear(a.tool)) {
                const QPointF p = shift ? constrained(anchor, d, a.tool) : d;
                (resizing->handle == 0 ? a.start : a.end) = p;
            } else if (a.tool == AnnotationTool::image) {
                // The layer keeps its proportions, taken from the box before this event.
                const QRectF box = G::rect(a);
                // The minimum of 1 keeps a flat box from dividing by zero. With r = 2 and a drag
                // of 60,50 the height leads, since 60 / 2 is less than 50, and the box becomes 100
                // by 50.
                const double r = std::max(box.width(), 1.0) / std::max(box.height(), 1.0);
                const QPointF delta = d - anchor;
                a.start = anchor;
                if (shift)
                    a.end = constrained(anchor, d, AnnotationTool::image);
                else if (std::abs(delta.x()) / r > std::abs(delta.y()))
                    a.end =
                        anchor + QPointF(delta.x(), signOf(delta.y()) * std::abs(delta.x()) / r);
                else
                    a.end =
                        anchor + QPointF(signOf(delta.x()) * std::abs(delta.y()) * r, delta.y());
            } else {
                // The anchor becomes the start whichever corner it was, so the box can turn over
                // when the pointer crosses it.
                a.start = anchor;
                a.end = shift ? constrained(anchor, d, a.tool) : d;
            }
        }
    } else {
        return;
    }
    doc.setAnnotations(marks);
    doc.setExportedCurrentState(false);
}

void AnnotateCanvasPointer::dragCrop(QPointF d, bool shift) {
    const AnnotateDocument& doc = view_.document();
    const QSizeF image = doc.base().pointSize();
    // std::get throws for another kind of gesture; drag() calls this only while cropping.
    const QPointF start = std::get<Drag::Cropping>(view_.state_.drag).start;
    const QPointF p = snapToImageEdges(clampToImage(d, image), image, view_.mapping().viewScale());
    QPointF e;
    if (const auto aspect = doc.cropAspect()) {
        // Width over height. The direction that needs the larger box leads: with a = 2, a drag of
        // 60,50 gives 100 by 50 before the clamp.
        const double a = *aspect;
        const QPointF delta = p - start;
        if (std::abs(delta.x()) / a <= std::abs(delta.y()))
            e = clampToImage(
                QPointF(start.x() + signOf(delta.x()) * std::abs(delta.y()) * a, p.y()), image);
        else
            e = clampToImage(
                QPointF(p.x(), start.y() + signOf(delta.y()) * std::abs(delta.x()) / a), image);
    } else {
        e = shift ? constrained(start, p, AnnotationTool::rectangle) : p;
    }
    // A drag up or left gives a negative size, which normalized() turns round.
    view_.state_.cropRect = QRectF(wholePoint(start), wholePoint(e)).normalized();
}

bool AnnotateCanvasPointer::dragDraft(QPointF d, bool shift) {
    AnnotateCanvasState& state = view_.state_;
    if (!state.draft)
        return false;
    Annotation& a = *state.draft;
    if (AnnotationTools::isFreehand(a.tool)) {
        // Converts a distance on screen to document points: at scale 0.5 the pointer must travel
        // twice freehandStep in the document before a point is added.
        const double step = freehandStep / view_.mapping().viewScale();
        if (!a.points.isEmpty() && QLineF(d, a.points.last()).length() < step)
            return false;
        if (state.highlighterSnapY && !a.points.isEmpty()) {
            // Only two points, rewritten at each event, so the stroke stays straight along the
            // middle of the text line.
            a.points = {a.points.first(), QPointF(d.x(), *state.highlighterSnapY)};
        } else if (shift && !a.points.isEmpty()) {
            // Shift replaces the points drawn so far with a straight line along the longer axis:
            // from 0,0 to 30,10 it ends at 30,0.
            const QPointF first = a.points.first();
            if (std::abs(d.x() - first.x()) >= std::abs(d.y() - first.y()))
                a.points = {first, QPointF(d.x(), first.y())};
            else
                a.points = {first, QPointF(first.x(), d.y())};
        } else {
            a.points.append(d);
        }
    } else {
        a.end = shift ? constrained(a.start, d, a.tool) : d;
    }
    return true;
}

// ---- release

void AnnotateCanvasPointer::release(QPointF v) {
    AnnotateDocument& doc = view_.document();
    AnnotateCanvasState& state = view_.state_;
    const AnnotateCanvasMapping mapping = view_.mapping();
    // Without a usable mapping the gesture still ends, but the release points at nothing.
    const std::optional<QPointF> d =
        mapping.usable() ? std::optional<QPointF>(mapping.toDoc(v)) : std::nullopt;

    if (std::holds_alternative<Drag::Cropping>(state.drag)) {
        // Too small in either direction counts as no crop, so a mere click clears the rectangle.
        if (state.cropRect &&
            (state.cropRect->width() < minimumCrop || state.cropRect->height() < minimumCrop))
            state.cropRect.reset();
    } else if (std::holds_alternative<Drag::Drawing>(state.drag) && state.draft) {
        Annotation mark = *state.draft;
        // Cleared before add(), so the mark is never in the draft and the document at once.
        state.draft.reset();
        if (isMeaningful(mark)) {
            // The bow is fixed now, so moving an end later does not bend it.
            if (mark.tool == AnnotationTool::arrow && mark.arrowStyle == ArrowStyle::curved &&
                !mark.control)
                mark.control = G::effectiveControl(mark);
            doc.add(mark);
        } else {
            // Too small to keep: the press was a click.
            doc.select(d ? doc.hitTest(*d) : std::nullopt);
        }
    } else if (std::holds_alternative<Drag::Moving>(state.drag) ||
               std::holds_alternative<Drag::Resizing>(state.drag)) {
        doc.dropCheckpointIfUnchanged();
    }
    state.draft.reset();
    state.drag = Drag::None{};
    view_.update();
}

// ---- geometry

std::optional<int> AnnotateCanvasPointer::handleIndex(const AnnotateCanvasMapping& mapping,
                                                      QPointF v, const Annotation& a) {
    const QList<QPointF> handles = G::handles(a);
    // Compared in view points, so handles are equally easy to grab at any zoom. Where several are
    // within reach, the lowest index wins.
    for (int i = 0; i < handles.size(); ++i)
        if (QLineF(mapping.toView(handles[i]), v).length() <= handleReach)
            return i;
    return std::nullopt;
}

QPointF AnnotateCanvasPointer::constrained(QPointF from, QPointF to, AnnotationTool tool) {
    const QPointF delta = to - from;
    if (AnnotationTools::isLinear(tool)) {
        constexpr double step = std::numbers::pi / 4;
        // Rounds to the nearest 45 degrees and keeps the length: a delta of 40,30 is about 37
        // degrees and 50 long, and becomes about 35.4,35.4.
        const double angle = std::round(std::atan2(delta.y(), delta.x()) / step) * step;
        const double length = std::hypot(delta.x(), delta.y());
        return from + length * QPointF(std::cos(angle), std::sin(angle));
    }
    const double m = std::max(std::abs(delta.x()), std::abs(delta.y()));
    // The longer side sets both, giving a square. Because signOf(0) is 1, a delta of 30,0 becomes
    // 30,30 and not a flat line.
    return from + QPointF(signOf(delta.x()) * m, signOf(delta.y()) * m);
}

QPointF AnnotateCanvasPointer::clampToImage(QPointF p, const QSizeF& image) {
    // std::clamp requires an upper bound no lower than the lower one, so a negative size is
    // treated as 0.
    return QPointF(std::clamp(p.x(), 0.0, std::max(image.width(), 0.0)),
                   std::clamp(p.y(), 0.0, std::max(image.height(), 0.0)));
}

QPointF AnnotateCanvasPointer::snapToImageEdges(QPointF p, const QSizeF& image, double viewScale) {
    // The lower limit on the scale keeps this division finite when the scale is 0.
    const double reach = snapReach / std::max(viewScale, 0.01);
    const auto snap = [&](double v, double size) {
        // Both edges and the middle attract: with a size of 400 and a reach of 8, 203 becomes 200
        // and 393 becomes 400.
        for (double candidate : {0.0, size / 2, size})
            if (std::abs(v - candidate) < reach)
                v = candidate;
        return v;
    };
    return QPointF(snap(p.x(), image.width()), snap(p.y(), image.height()));
}

bool AnnotateCanvasPointer::isMeaningful(const Annotation& a) {
    if (AnnotationTools::isFreehand(a.tool))
        return a.points.size() >= 2;
    if (AnnotationTools::isLinear(a.tool))
        return QLineF(a.start, a.end).length() > 4;
    const QRectF r = G::rect(a);
    return r.width() > 3 && r.height() > 3;
}

bool AnnotateCanvasPointer::cropShown() const {
    const auto& crop = view_.state_.cropRect;
    return crop && crop->width() > 0 && crop->height() > 0;
}

QRectF AnnotateCanvasPointer::gestureArea() const {
    const AnnotateCanvasState& state = view_.state_;
    const AnnotateCanvasMapping mapping = view_.mapping();
    const auto markArea = [&](const Annotation& a) {
        // Grown in two steps: the stroke width scales with the page, so it is added before the
        // mapping, while paintReach is a distance on screen and is added after it.
        const double grow = a.drawnLineWidth() + 2;
        return mapping.toView(G::bounds(a).adjusted(-grow, -grow, grow, grow))
            .adjusted(-paintReach, -paintReach, paintReach, paintReach);
    };
    if (std::holds_alternative<Drag::Drawing>(state.drag))
        return state.draft ? markArea(*state.draft) : QRectF();
    if (std::holds_alternative<Drag::Cropping>(state.drag)) {
        if (!state.cropRect)
            return {};
        const QRectF c = mapping.toView(*state.cropRect);
        // The label lies outside the crop or moves within it, so its place, found with the
        // painter's own helpers, has to be repainted too.
        const QRectF label = AnnotateCanvasPainter::cropLabelRect(
            c, AnnotateCanvasPainter::keptCrop(view_.document(), *state.cropRect),
            QRectF(view_.rect()));
        return c.adjusted(-2, -2, 2, 2).united(label.adjusted(-2, -2, 2, 2));
    }
    QUuid id;
    if (const auto* moving = std::get_if<Drag::Moving>(&state.drag))
        id = moving->id;
    else if (const auto* resizing = std::get_if<Drag::Resizing>(&state.drag))
        id = resizing->id;
    // Looked up in the current list, so a call after dragMark() gives the mark's new place.
    for (const Annotation& a : view_.document().annotations())
        if (a.id == id)
            return markArea(a);
    return {};
}
