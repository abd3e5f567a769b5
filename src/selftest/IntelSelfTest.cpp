/*
 * Exercises text matching, redaction and the language model on a made-up account page and reports
 * each step as a line of output. runIfRequested prepares the folder and hands over to Run, whose
 * run() fixes the order: match the plain lines, draw and save the page, redact it, then question
 * the model. The steps share ok_, which gathers failures for the exit status, and modelAvailable_,
 * which redact() sets and run() reads afterwards. Model answers are printed but not judged, so
 * they leave the exit status alone.
 */
#include "selftest/IntelSelfTest.h"

#include "annotate/document/AnnotateDocument.h"
#include "background/BackgroundCaches.h"
#include "core/Defaults.h"
#include "design/DS.h"
#include "intelligence/AIService.h"
#include "intelligence/ImageContext.h"
#include "intelligence/IntelligenceActions.h"
#include "intelligence/SensitiveDetector.h"
#include "platform/ai/LanguageModel.h"
#include "platform/faces/FaceFinder.h"
#include "platform/ocr/BarcodeReader.h"
#include "platform/ocr/TextEngine.h"
#include "selftest/CommandLineMode.h"
#include "util/FileUtil.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QImageWriter>
#include <QPainter>
#include <cstdio>

namespace IntelSelfTest {

namespace {

using SensitiveDetector::Finding;
using SensitiveDetector::Kind;

// At scale 2 this is a page of 900 × 420 points, the units in which page() lays out its lines.
constexpr QSize kPagePixels(1800, 840);
constexpr double kPageScale = 2;

// What text matching must give for each demo line.
const QList<QList<Kind>> kExpectedKinds{{},
                                        {Kind::email, Kind::phone},
                                        {Kind::card},
                                        {Kind::secret},
                                        {Kind::secret},
                                        {Kind::secret},
                                        {Kind::ip},
                                        {}};

// Spins the event loop until the future has finished (with a result, an error or cancelled).
template <typename T> void waitFor(const QFuture<T>& future) {
    // `done` is declared before the watcher, so it outlives the object whose signal writes to it.
    // The connection is made before setFuture so that a future that has already finished is not
    // missed.
    std::atomic<bool> done = false;
    QFutureWatcher<T> watcher;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, [&done] { done = true; });
    watcher.setFuture(future);
    CommandLineMode::spinUntil(done);
}

// Folds a cancelled future, one without a result and one that failed with a standard exception
// into nullopt. Callers that need the error text must read the future themselves, as redact()
// does.
template <typename T> std::optional<T> resultOf(const QFuture<T>& future) {
    waitFor(future);
    try {
        if (future.isCanceled() || future.resultCount() == 0)
            return std::nullopt;
        return future.result();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Text matching is checked with the full set so that the expected table does not depend on the
// user's settings.
QSet<Kind> everyKind() {
    const QList<Kind>& all = SensitiveDetector::allKinds();
    return QSet<Kind>(all.begin(), all.end());
}

// Written PNG data tagged with the image's scale; false (and a note on standard error) when
// it cannot be encoded or written. Result lines stay the same either way.
bool writePNG(const ScreenImage& image, const QString& path) {
    // QImage shares its pixels between copies and detaches on change, so tagging this copy leaves
    // the caller's image as it was. Scale 2 gives 72 * 2 / 0.0254 = 5669 dots per metre after
    // rounding, which is 144 dots per inch.
    QImage tagged = image.image;
    const int dotsPerMeter = qRound(72 * image.scale / 0.0254);
    tagged.setDotsPerMeterX(dotsPerMeter);
    tagged.setDotsPerMeterY(dotsPerMeter);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setQuality(90);
    // This reason stands when encoding fails, because the write after && is then not attempted.
    QString why = QStringLiteral("could not encode the image");
    if (writer.write(tagged) && FileUtil::writeAtomically(path, bytes, &why))
        return true;
    std::fprintf(stderr, "could not write %s: %s\n", qPrintable(path), qPrintable(why));
    return false;
}

// One pass of the self-check. It keeps a reference to the settings, so the Defaults object must
// outlive it.
class Run {
public:
    Run(const QString& folder, Defaults& defaults)
        : dir_(folder)
        , defaults_(defaults) {}

    int run() {
        matchText();
        const ScreenImage demo = page();
        // `&=` still evaluates its right side after an earlier failure, so the file is written
        // even when a text check has failed.
        ok_ &= writePNG(demo, dir_.filePath("page.png"));
        // Must run before the status line: it waits for the availability check and records whether
        // askModel() may be called.
        redact(demo);
        CommandLineMode::printLine(QStringLiteral("AI: ") + ai_.statusText());
        if (modelAvailable_)
            askModel(demo);
        return ok_ ? 0 : 1;
    }

private:
    void matchText() {
        const QStringList lines = demoLines();
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString& line = lines[i];
            QStringList items;
            QList<Kind> kinds;
            for (const auto& m : SensitiveDetector::matches(line, everyKind())) {
                // Cuts the matched part out of the line, so the output shows exactly which
                // characters each kind claimed.
                items << SensitiveDetector::toString(m.kind) + "=" + line.mid(m.start, m.length);
                kinds << m.kind;
            }
            if (!items.isEmpty())
                CommandLineMode::printLine(QStringLiteral("text: ") + items.join("  "));
            // Kinds are compared in order and number, so the owner line must give email and then
            // phone, with nothing else. value(i) yields an empty list past the end of the table,
            // so an added line without an entry is expected to match nothing.
            if (kinds != kExpectedKinds.value(i)) {
                std::fprintf(stderr, "check failed: line %d matched other kinds\n", int(i));
                ok_ = false;
            }
        }
    }

    void redact(const ScreenImage& demo) {
        // The kinds the user's settings enable ("redactKinds"), as the application reads them.
        const BackgroundCaches caches(nullptr);
        // The document is built on the picture cache, so the caches are declared first and
        // destroyed last.
        AnnotateDocument document(demo, defaults_, caches.pictures);
        const QFuture<QList<Finding>> redaction =
            document.autoRedact(SensitiveDetector::enabledKinds(defaults_),
                                SensitiveDetector::detectorWith({text_.get(), faces_.get()}));
        // The model's state is checked meanwhile; the "AI:" line needs a fresh one.
        const QFuture<bool> availability = ai_.checkAvailability();
        // Both tasks are running by now. Only the redaction is awaited here, and its result is
        // read directly in the try block so that the text of a failure can be printed.
        waitFor(redaction);
        try {
            const QList<Finding> findings = redaction.result();
            CommandLineMode::printLine(QStringLiteral("image: %1 findings: %2")
                                           .arg(findings.size())
                                           .arg(SensitiveDetector::summary(findings)));
            // Without findings the untouched page is written, so page-redacted.png is still
            // produced.
            const ScreenImage redacted = findings.isEmpty() ? demo : document.flattened();
            ok_ &= writePNG(redacted, dir_.filePath("page-redacted.png"));
        } catch (const std::exception& e) {
            CommandLineMode::printLine(QStringLiteral("image: failed: ") +
                                       QString::fromUtf8(e.what()));
            ok_ = false;
        }
        // Reached after a failed redaction too, so the check has ended before the status is
        // printed. A check that gave no answer counts as no model.
        modelAvailable_ = resultOf(availability).value_or(false);
    }

    // Sends the requests one after another, since resultOf() waits for each. A failed request
    // drops its line, except the title, which prints "nil".
    void askModel(const ScreenImage& demo) {
        // If the context cannot be made, an empty one is used and the questions are still asked.
        const ImageContext context =
            resultOf(ImageContext::make(demo.image, std::nullopt, *text_, *codes_))
                .value_or(ImageContext{});

        // Started after the context is ready, so the printed seconds cover the title request
        // alone; 1234 ms shows as 1.2s.
        QElapsedTimer clock;
        clock.start();
        // The future itself holds an optional, so value_or merges "the request failed" with "no
        // title was given".
        const std::optional<QString> title = resultOf(ai_.title(context)).value_or(std::nullopt);
        CommandLineMode::printLine(QStringLiteral("title: ") + title.value_or("nil") + "  (" +
                                   QString::asprintf("%.1f", clock.elapsed() / 1000.0) + "s)");

        if (const auto alt =
                resultOf(ai_.respond(IntelligenceActions::altTextInstructions(),
                                     IntelligenceActions::altTextPrompt(context), context.image)))
            CommandLineMode::printLine(QStringLiteral("alt text: ") + *alt);
        // The page's last line holds the answer, 12 seats, which lets a reader judge the reply.
        if (const auto answer =
                resultOf(ai_.ask(QStringLiteral("How many seats does the plan have?"), context)))
            CommandLineMode::printLine(QStringLiteral("ask: ") + *answer);
        if (const auto translation = resultOf(
                ai_.respond(IntelligenceActions::translationInstructions(QStringLiteral("Spanish")),
                            IntelligenceActions::translationPrompt(
                                QStringLiteral("Your plan renews on December 1.")))))
            CommandLineMode::printLine(QStringLiteral("translate: ") + *translation);
    }

    QDir dir_;
    Defaults& defaults_;
    const std::unique_ptr<TextEngine> text_ = TextEngine::create();
    const std::unique_ptr<BarcodeReader> codes_ = BarcodeReader::create();
    const std::unique_ptr<FaceFinder> faces_ = FaceFinder::create();
    // Members are built in the order they are declared, and ai_ refers to *model_, so model_ must
    // stay above it.
    const std::unique_ptr<LanguageModel> model_ = LanguageModel::create();
    const AIService::Model ai_{*model_, defaults_};
    bool ok_ = true;
    bool modelAvailable_ = false;
};

} // namespace

QStringList demoLines() {
    // Sample values of the right forms; the key-shaped ones are joined from pieces.
    const QString accessKey = QStringLiteral("AK") + QStringLiteral("IA") +
                              QStringLiteral("Q7RTX2M9") + QStringLiteral("PLWK4ZDN");
    const QString testKey =
        QStringLiteral("sk") + QStringLiteral("_test_") + QStringLiteral("QWRMZPL8072461395hgjxvu");
    const QString password = QStringLiteral("plover9") + QStringLiteral("canyonrib");
    return {
        QStringLiteral("Account Settings  ·  Nimbus Cloud Console"),
        QStringLiteral("Owner: jane.doe@example.com   Phone: +1 (415) 555-0134"),
        QStringLiteral("Card on file: 4242 4242 4242 4242   Exp 04/29"),
        QStringLiteral("AWS access key: ") + accessKey,
        QStringLiteral("Stripe key: ") + testKey,
        QStringLiteral("password: ") + password,
        QStringLiteral("Server: 10.0.12.34   Region: us-west-2"),
        QStringLiteral("Plan: Team (12 seats)   Renews December 1"),
    };
}

ScreenImage page() {
    QImage image(kPagePixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // From here on coordinates are in points, and the painter turns each into two pixels.
    painter.scale(kPageScale, kPageScale);
    painter.setPen(QColor::fromRgbF(0.12f, 0.12f, 0.12f, 1.0f));
    const QStringList lines = demoLines();
    for (int i = 0; i < lines.size(); ++i) {
        painter.setFont(i == 0 ? DS::systemFont(22, QFont::Bold) : DS::systemFont(18));
        // Rows are 46 points apart. The eighth starts at 24 + 46 * 7 = 346 and ends at 392, inside
        // the 420-point page.
        const QRectF box(30, 24 + 46 * i, 900 - 30, 46);
        painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, lines[i]);
    }
    // QImage makes a deep copy while a painter is active on it, so painting ends before the image
    // is put into the result.
    painter.end();
    return ScreenImage{image, kPageScale};
}

std::optional<int> runIfRequested(const QStringList& args, Defaults& defaults) {
    const auto arguments = CommandLineMode::arguments(args, QStringLiteral("--intel-test"), 1);
    if (!arguments)
        return std::nullopt;
    CommandLineMode::ensureApplication();
    CommandLineMode::makeOutputUnbuffered();
    QString folder;
    // The message names the folder as it was typed, and nothing else has been run at this point.
    if (!CommandLineMode::makeFolder(arguments->front(), &folder)) {
        CommandLineMode::printLine(QStringLiteral("error: could not create ") + arguments->front());
        return 1;
    }
    return Run(folder, defaults).run();
}

} // namespace IntelSelfTest
