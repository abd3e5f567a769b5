/*
 * Finds sensitive content in an image by running automatic redaction on a temporary document, then
 * returns the flattened picture with a summary and a count. The document lives on the heap because
 * detection finishes after redactWith() has returned, and the continuation disposes of it.
 */
#include "annotate/document/ImageRedaction.h"

#include "annotate/document/AnnotateDocument.h"
#include "core/Defaults.h"
#include "intelligence/SensitiveDetector.h"

namespace ImageRedaction {

QFuture<Result> redactWith(const ScreenImage& image, Defaults& defaults,
                           const BackgroundPictures& pictures, SensitiveDetector::Engines engines) {
    // A document without a window: the redactions are its pixelate marks.
    auto* document = new AnnotateDocument(image, defaults, pictures);
    return document
        ->autoRedact(SensitiveDetector::enabledKinds(defaults),
                     SensitiveDetector::detectorWith(engines))
        .then(document, [document, image](QFuture<QList<SensitiveDetector::Finding>> done) {
            // Scheduled before the result is read, so the document also goes away when result()
            // throws. Deletion waits for the event loop, which leaves the document usable for
            // flattened() below.
            document->deleteLater();
            const QList<SensitiveDetector::Finding> findings = done.result(); // rethrows
            if (findings.isEmpty())
                return Result{image, QString(), 0};
            return Result{document->flattened(), SensitiveDetector::summary(findings),
                          int(findings.size())};
        });
}

} // namespace ImageRedaction
