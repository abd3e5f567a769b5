/*
 * Finds sensitive areas of the base image with a detector and covers each of them with a pixelate
 * mark. autoRedact starts a promise and runs a first Pass; the detector works on a snapshot of the
 * base while the document stays free to change. The continuation then either adds the marks or, if
 * the base was replaced meanwhile, starts another pass. Each pass copies itself into its
 * continuation, so the detector and the promise travel along from attempt to attempt.
 */
#include "annotate/document/AnnotateDocument.h"

#include "annotate/document/RedactionCells.h"
#include "core/UserError.h"

#include <QPointer>
#include <QPromise>

namespace {

using SensitiveDetector::Finding;
using SensitiveDetector::Kind;

// A base replaced this many times in a row while it was being scanned is given up on.
constexpr int kMaxPasses = 4;

// Margins round each finding, in points: the recogniser's boxes hug the glyphs.
constexpr double kGrowX = 3;
constexpr double kGrowY = 2;

// Compares cache keys, not pixels: an unchanged shared QImage keeps its key, so this stays cheap
// for large bitmaps.
bool sameBase(const ScreenImage& a, const ScreenImage& b) {
    return a.image.cacheKey() == b.image.cacheKey() && a.scale == b.scale;
}

// Finding rectangles are fractions of the image. On a base 800 points wide, x = 0.5 becomes 400,
// and the margin moves the left edge to 397.
Annotation redaction(const Finding& finding, const ScreenImage& base) {
    const QSizeF size = base.pointSize();
    const QRectF r =
        QRectF(finding.rect.x() * size.width(), finding.rect.y() * size.height(),
               finding.rect.width() * size.width(), finding.rect.height() * size.height())
            .adjusted(-kGrowX, -kGrowY, kGrowX, kGrowY);
    Annotation a;
    a.tool = AnnotationTool::pixelate;
    a.start = r.topLeft();
    a.end = r.bottomRight();
    // With its own cells the mark is drawn from them, not from the shared pixelated copy of the
    // base.
    if (finding.kind == Kind::card || finding.kind == Kind::secret)
        a.image = RedactionCells::make(base, r);
    return a;
}

struct Pass {
    QPointer<AnnotateDocument> document;
    QSet<Kind> kinds;
    SensitiveDetector::Detector detector;
    std::shared_ptr<QPromise<QList<Finding>>> promise;

    void run(int attempt) const {
        const ScreenImage scanned = document->base();
        const Pass self = *this;
        detector(scanned.image, kinds)
            .then(document.data(), [self, scanned, attempt](QFuture<QList<Finding>> done) {
                try {
                    const QList<Finding> findings = done.result();
                    if (!self.document)
                        return;
                    // The findings are relative to the scanned image and would land in the wrong
                    // places on another one.
                    if (!sameBase(self.document->base(), scanned)) {
                        // Attempts count from 0, so the throw comes on attempt 3, the fourth scan.
                        // The catch below passes it to the future.
                        if (attempt + 1 >= kMaxPasses)
                            throw UserError(QStringLiteral(
                                "The image kept changing while it was being checked."));
                        // Returns without finishing, because the next pass holds the same promise.
                        self.run(attempt + 1);
                        return;
                    }
                    self.apply(findings, scanned);
                    self.promise->addResult(findings);
                } catch (...) {
                    self.promise->setException(std::current_exception());
                }
                self.promise->finish();
            });
    }

    void apply(const QList<Finding>& findings, const ScreenImage& base) const {
        if (findings.isEmpty())
            return;
        // One checkpoint comes before the whole batch, not one per finding.
        document->checkpoint();
        QList<Annotation> annotations = document->annotations();
        for (const Finding& finding : findings)
            annotations.append(redaction(finding, base));
        document->setAnnotations(annotations);
    }
};

} // namespace

QFuture<QList<Finding>> AnnotateDocument::autoRedact(const QSet<Kind>& kinds,
                                                     SensitiveDetector::Detector detector) {
    auto promise = std::make_shared<QPromise<QList<Finding>>>();
    promise->start();
    QFuture<QList<Finding>> future = promise->future();
    Pass{this, kinds, std::move(detector), promise}.run(0);
    return future;
}
