#pragma once

#include "annotate/document/AnnotationRenderer.h"
#include "background/BackgroundLayout.h"
#include "background/BackgroundPictures.h"
#include "background/BackgroundStyle.h"
#include "core/ScreenImage.h"

#include <QPainter>
#include <QRectF>
#include <optional>

// How a document becomes pixels: the area its drawing covers, the drawing of base and marks
// into a painter, and the flattened bitmap. Stateless; the document supplies its parts.
namespace DocumentComposition {

// The base's rectangle in points united with every image layer's rectangle, made whole on
// the base's pixel grid (origin down, far edges up), so that a base of an odd pixel size
// at scale 2 is not widened by half a point.
QRectF contentBounds(const ScreenImage& base, const QList<Annotation>& annotations);

// Draws base and marks into a painter whose user space is document points, the content's
// top-left corner landing on the painter's origin.
void drawContent(QPainter& painter, const AnnotationRenderer::Input& input,
                 const QRectF& contentBounds);

// The base with every mark drawn in, extended by image layers, at the base's scale; the base
// itself when there are no marks and nothing extends it. None when the bitmap would pass
// RasterEdits' bound or cannot be made. Pixels that nothing covers are transparent.
std::optional<ScreenImage> flattenContent(const ScreenImage& base,
                                          const AnnotationRenderer::Input& input,
                                          const QRectF& contentBounds);

// Where the content goes on its background: none without a background. The base gives the
// inset colour and the margins that auto-balance trims.
std::optional<BackgroundLayout> composition(const ScreenImage& base, const QRectF& contentBounds,
                                            const std::optional<BackgroundStyle>& background);

// The whole composition into a painter whose user space is canvas points (document points
// without a background): the background with its frame and shadow, then base and marks,
// clipped to the rounded frame when the style clips and always to the part shown. Picture
// fills come from `pictures`.
void drawComposition(QPainter& painter, const AnnotationRenderer::Input& input,
                     const QRectF& contentBounds, const std::optional<BackgroundStyle>& background,
                     const std::optional<BackgroundLayout>& layout,
                     const BackgroundPictures& pictures);

// The composition on a background in one bitmap at the base's scale, the canvas's size. None
// when the bitmap would pass RasterEdits' bound or cannot be made.
std::optional<ScreenImage> flattenOnBackground(const ScreenImage& base,
                                               const AnnotationRenderer::Input& input,
                                               const BackgroundStyle& background,
                                               const BackgroundLayout& layout,
                                               const BackgroundPictures& pictures);

} // namespace DocumentComposition
