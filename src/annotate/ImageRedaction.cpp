#include "annotate/ImageRedaction.h"

#include "annotate/AnnotateDocument.h"
#include "intelligence/SensitiveDetector.h"

namespace ImageRedaction {

QFuture<Result> redact(const ScreenImage& image) {
    // A document without a window: the redactions are its pixelate marks.
    auto* document = new AnnotateDocument(image);
    return document->autoRedact(SensitiveDetector::enabledKinds())
        .then(document, [document, image](QFuture<QList<SensitiveDetector::Finding>> done) {
            document->deleteLater();
            const QList<SensitiveDetector::Finding> findings = done.result(); // rethrows
            if (findings.isEmpty())
                return Result{image, QString(), 0};
            return Result{document->flattened(), SensitiveDetector::summary(findings),
                          int(findings.size())};
        });
}

} // namespace ImageRedaction
