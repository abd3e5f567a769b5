#include "intelligence/SensitiveDetector.h"

#include "platform/faces/FaceFinder.h"
#include "platform/ocr/TextEngine.h"

#include <QtConcurrent>

namespace SensitiveDetector {

namespace {

// A face box is grown a little, so the redaction also covers hair line and chin.
constexpr double kFaceGrowX = 0.01;
constexpr double kFaceGrowY = 0.015;

const QRectF kUnit(0, 0, 1, 1);

QRectF normalised(const QRectF& pixels, QSize size) {
    return QRectF(pixels.x() / size.width(), pixels.y() / size.height(),
                  pixels.width() / size.width(), pixels.height() / size.height());
}

// The box of a range of a line: the union of its characters' boxes; none when the engine
// gave no box for it.
std::optional<QRectF> boxOf(const TextLine& line, const Match& match) {
    if (line.characterBoxes.size() != line.text.size() ||
        match.start + match.length > line.characterBoxes.size())
        return std::nullopt;
    QRectF box;
    for (qsizetype i = match.start; i < match.start + match.length; ++i)
        if (!line.characterBoxes[i].isEmpty())
            box = box.isNull() ? line.characterBoxes[i] : box.united(line.characterBoxes[i]);
    if (box.isEmpty())
        return std::nullopt;
    return box;
}

QList<Finding> textFindings(const QList<TextLine>& lines, const QSet<Kind>& kinds, QSize size) {
    QList<Finding> findings;
    for (const TextLine& line : lines)
        for (const Match& match : matches(line.text, kinds))
            if (const auto box = boxOf(line, match))
                findings << Finding{match.kind, normalised(*box, size).intersected(kUnit),
                                    line.text.mid(match.start, match.length)};
    return findings;
}

Finding faceFinding(const QRect& face, QSize size) {
    const QRectF grown =
        normalised(face, size).adjusted(-kFaceGrowX, -kFaceGrowY, kFaceGrowX, kFaceGrowY);
    // Clamped: a redaction never reaches past the picture it covers.
    return Finding{Kind::face, grown.intersected(kUnit), std::nullopt};
}

} // namespace

QFuture<QList<Finding>> detect(const QImage& image, const QSet<Kind>& kinds, Engines engines) {
    if (image.isNull())
        return QtFuture::makeReadyFuture(QList<Finding>());
    const QSize size = image.size();
    // Text is recognised even when only faces are wanted, as every caller expects the same
    // amount of work for any set of kinds.
    return engines.text->recognize(image, TextRecognitionLevel::literal)
        .then(QtFuture::Launch::Async,
              [image, kinds, size, faces = engines.faces](const QList<TextLine>& lines) {
                  QList<Finding> findings = textFindings(lines, kinds, size);
                  if (kinds.contains(Kind::face))
                      for (const QRect& face : faces->findFaces(image))
                          findings << faceFinding(face, size);
                  return findings;
              });
}

Detector detectorWith(Engines engines) {
    return [engines](const QImage& image, const QSet<Kind>& kinds) {
        return detect(image, kinds, engines);
    };
}

} // namespace SensitiveDetector
