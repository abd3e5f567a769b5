/*
 * Works out the area a document covers and draws it, with or without a background, into a given
 * painter or a new bitmap. contentBounds() comes first; its result feeds the plain drawing and the
 * background layout alike. The two flatten functions differ from on-screen drawing just in making
 * a transparent canvas and scaling it from points to pixels, after which they use the same drawing
 * code. A failed size check or allocation is reported as an empty result.
 */
#include "annotate/document/DocumentComposition.h"

#include "annotate/document/AnnotationGeometry.h"
#include "annotate/document/RasterEdits.h"
#include "background/BackgroundRenderer.h"

#include <cmath>

namespace DocumentComposition {
namespace {

// Tolerates the rounding of points that were pixels divided by the scale.
constexpr double gridSlack = 1e-6;

} // namespace

QRectF contentBounds(const ScreenImage& base, const QList<Annotation>& annotations) {
    const QSizeF size = base.pointSize();
    // Starting from the base's own edges means the area can grow but not shrink below the base.
    // Other kinds of mark do not extend it, even where they reach outside.
    double left = 0, top = 0, right = size.width(), bottom = size.height();
    for (const Annotation& a : annotations) {
        if (a.tool != AnnotationTool::image)
            continue;
        const QRectF r = AnnotationGeometry::rect(a);
        left = std::min(left, r.left());
        top = std::min(top, r.top());
        right = std::max(right, r.right());
        bottom = std::max(bottom, r.bottom());
    }
    const double k = base.scale > 0 ? base.scale : 1;
    // The slack keeps values already on the grid in place. A base 101 pixels wide at scale 2 has
    // its right edge at 50.5, and up() gives ceil(101 - 0.000001) / 2 = 50.5 again; a layer
    // starting at -0.3 moves out to floor(-0.6) / 2 = -0.5.
    const auto down = [&](double v) { return std::floor(v * k + gridSlack) / k; };
    const auto up = [&](double v) { return std::ceil(v * k - gridSlack) / k; };
    return QRectF(QPointF(down(left), down(top)), QPointF(up(right), up(bottom)));
}

void drawContent(QPainter& painter, const AnnotationRenderer::Input& input,
                 const QRectF& contentBounds) {
    painter.save();
    painter.translate(-contentBounds.topLeft());
    AnnotationRenderer::draw(input, painter);
    painter.restore();
}

std::optional<ScreenImage> flattenContent(const ScreenImage& base,
                                          const AnnotationRenderer::Input& input,
                                          const QRectF& contentBounds) {
    // The shortcut needs both conditions: without marks, a changed area would still need a new
    // canvas.
    if (input.annotations.isEmpty() && contentBounds == QRectF(QPointF(0, 0), base.pointSize()))
        return base;
    const double k = base.scale > 0 ? base.scale : 1;
    // The bounds lie on the pixel grid, so rounding just removes floating-point error; truncating
    // could lose a whole row or column.
    const QSize pixels(int(std::round(contentBounds.width() * k)),
                       int(std::round(contentBounds.height() * k)));
    if (!RasterEdits::fits(pixels))
        return std::nullopt;
    QImage canvas(pixels, QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull())
        return std::nullopt;
    // A new QImage holds uninitialised memory, which would show wherever nothing is drawn.
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.scale(k, k);
    drawContent(painter, input, contentBounds);
    // The painter has to let go of the canvas before the image is copied into the result.
    painter.end();
    return ScreenImage{canvas, base.scale};
}

std::optional<BackgroundLayout> composition(const ScreenImage& base, const QRectF& contentBounds,
                                            const std::optional<BackgroundStyle>& background) {
    if (!background)
        return std::nullopt;
    return BackgroundRenderer::layout(contentBounds, &base, *background);
}

void drawComposition(QPainter& painter, const AnnotationRenderer::Input& input,
                     const QRectF& contentBounds, const std::optional<BackgroundStyle>& background,
                     const std::optional<BackgroundLayout>& layout,
                     const BackgroundPictures& pictures) {
    // Without a background, or without a layout for it, the content is drawn alone at the
    // painter's origin.
    if (!background || !layout) {
        drawContent(painter, input, contentBounds);
        return;
    }
    BackgroundRenderer::drawBackground(painter, *layout, *background, pictures);
    painter.save();
    if (background->clipContent)
        painter.setClipPath(layout->framePath(), Qt::IntersectClip);
    // The order matters: the frame path is set before this move because it is in canvas points,
    // and the source rectangle after it because it is in document points. Both intersect with the
    // clip already there, so a partial repaint stays partial.
    painter.translate(layout->contentOffset());
    painter.setClipRect(layout->sourceRect, Qt::IntersectClip);
    AnnotationRenderer::draw(input, painter);
    painter.restore();
}

std::optional<ScreenImage> flattenOnBackground(const ScreenImage& base,
                                               const AnnotationRenderer::Input& input,
                                               const BackgroundStyle& background,
                                               const BackgroundLayout& layout,
                                               const BackgroundPictures& pictures) {
    const double k = base.scale > 0 ? base.scale : 1;
    // The canvas size comes from the layout, padding included, and not from the content's bounds.
    const QSize pixels(int(std::round(layout.canvasSize.width() * k)),
                       int(std::round(layout.canvasSize.height() * k)));
    if (!RasterEdits::fits(pixels))
        return std::nullopt;
    QImage canvas(pixels, QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull())
        return std::nullopt;
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.scale(k, k);
    // The source rectangle fills the bounds parameter, which goes unread here because background
    // and layout are both given.
    drawComposition(painter, input, layout.sourceRect, background, layout, pictures);
    painter.end();
    return ScreenImage{canvas, base.scale};
}

} // namespace DocumentComposition
