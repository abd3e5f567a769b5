#pragma once

#include <QPointF>
#include <QUuid>
#include <variant>

// The pointer gesture in progress on the annotation canvas. All points are document points.
namespace AnnotateCanvasDrag {

struct None {};
// The canvas's draft (a mark not yet in the document) follows the pointer.
struct Drawing {};
// A mark follows the pointer; `last` is the previous pointer position.
struct Moving {
    QUuid id;
    QPointF last;
};
// A handle of a mark is dragged; `handle` indexes AnnotationGeometry::handles, `anchor` is
// the point that stays put.
struct Resizing {
    QUuid id;
    int handle = 0;
    QPointF anchor;
};
// A crop rectangle is spanned from `start`.
struct Cropping {
    QPointF start;
};

using State = std::variant<None, Drawing, Moving, Resizing, Cropping>;

} // namespace AnnotateCanvasDrag
