/*
 * Runs sensitive-content detection on an image through a temporary document and returns the
 * flattened result with a summary and the number of findings.
 */
#include "annotate/ImageRedaction.h"

#include "annotate/AnnotateDocument.h"
#include "core/Defaults.h"
#include "intelligence/SensitiveDetector.h"

namespace ImageRedaction {

QFuture<Result> redactWith(const ScreenImage& image, Defaults& defaults,
                           const BackgroundPictures& pictures) {
    // A document without a window: the redactions are its pixelate marks.
    auto* document = new AnnotateDocument(image, defaults, pictures);
    return document->autoRedact(SensitiveDetector::enabledKinds(defaults))
        .then(document, [document, image](QFuture<QList<SensitiveDetector::Finding>> done) {
            // Deletion is deferred, so flattened() can still use the document, and it is scheduled
            // before result() can throw, so a failed detection frees it too.
            document->deleteLater();
            const QList<SensitiveDetector::Finding> findings = done.result(); // rethrows
            if (findings.isEmpty())
                return Result{image, QString(), 0};
            return Result{document->flattened(), SensitiveDetector::summary(findings),
                          int(findings.size())};
        });
}

} // namespace ImageRedaction
