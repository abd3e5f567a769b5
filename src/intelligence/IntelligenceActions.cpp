/*
 * Chains the on-device features as futures: check that the model is available, read the picture,
 * send a request, then deliver the result. Describing and translating put the reply on the
 * clipboard and show it in the HUD, asking opens a chat window, and renaming moves the file and
 * hands back its path. The first three report an unavailable model in the HUD; renaming quietly
 * keeps the old path. Continuations carry copies of Tools and of the model handle, so the object
 * the call was made on need not last.
 */
#include "intelligence/IntelligenceActions.h"

#include "core/settings/IntelligencePrefs.h"
#include "design/HUD.h"
#include "design/WindowKeeper.h"
#include "history/HistoryStore.h"
#include "intelligence/AIService.h"
#include "intelligence/AskWindowController.h"
#include "intelligence/Graphemes.h"
#include "ocr/TextRecognizer.h"
#include "platform/files/ExclusiveFiles.h"
#include "platform/ocr/BarcodeReader.h"
#include "util/FileUtil.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QPointer>
#include <QtConcurrent>

namespace IntelligenceActions {

namespace {

constexpr int kMaxTranslationText = 3500;
constexpr int kMaxNumberedNames = 10000;
const QString kWarning = QStringLiteral("exclamationmark.triangle.fill");
const QString kStars = QStringLiteral("sparkles");
const QString kBubble = QStringLiteral("character.bubble");

QString messageOf(const std::exception& e) {
    return QString::fromUtf8(e.what());
}

void showUnavailable(const AIService::Model& ai) {
    HUD::show(QStringLiteral("On-device AI unavailable"), ai.statusText(), kWarning, 2.5);
}

void copy(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
}

using ExclusiveFiles::Move;
using ExclusiveFiles::moveWithoutReplacing;

} // namespace

QString altTextInstructions() {
    return QStringLiteral("Write alt text for a screenshot: one or two plain sentences describing "
                          "what is on screen and what it is for. Do not begin with 'This "
                          "screenshot' or 'The image'.");
}

// The context block ends with a line break, so the added one leaves an empty line before the cue
// that the model is to continue.
QString altTextPrompt(const ImageContext& context) {
    return context.promptText() + QStringLiteral("\nAlt text:");
}

QString translationInstructions(const QString& languageName) {
    return QStringLiteral("You are a translator. Translate the user's text into ") + languageName +
           QStringLiteral(". Keep line breaks and formatting. Reply with only the translation.");
}

QString translationPrompt(const QString& text) {
    // Counts user-perceived characters, so an emoji or accented letter at the limit isn't split.
    return Graphemes::prefix(text, kMaxTranslationText);
}

QString languageName(const QString& code) {
    // "de" becomes "German" for the instructions. A code that Qt doesn't know is passed on as it
    // is, so the model still gets a target.
    const QLocale::Language language = QLocale::codeToLanguage(code);
    if (language == QLocale::AnyLanguage || language == QLocale::C)
        return code;
    return QLocale::languageToString(language);
}

void Tools::describe(const ScreenImage& image, std::optional<QUuid> historyID,
                     HistoryStore* library) const {
    // The library may go while the model works (a test's own store): nothing is stored then.
    QPointer<HistoryStore> store(library);
    // Bound to the application object, so these steps run on the GUI thread, where the HUD and the
    // clipboard must be used.
    ai.checkAvailability().then(qApp, [tools = *this, image, historyID, store](bool available) {
        if (!available)
            return showUnavailable(tools.ai);
        HUD::show(QStringLiteral("Describing…"), kStars, 30);
        ImageContext::make(image.image, std::nullopt, tools.text, tools.codes)
            .then(qApp,
                  [ai = tools.ai](const ImageContext& context) {
                      // This gives a future inside a future; unwrap flattens it, so a failed
                      // request reaches the onFailed below just as an earlier failure does.
                      return ai.respond(altTextInstructions(), altTextPrompt(context),
                                        context.image);
                  })
            .unwrap()
            .then(qApp,
                  [historyID, store](const QString& reply) {
                      copy(reply);
                      // The clipboard gets the text in either case; the history item is updated
                      // only when an ID was given and the store still exists.
                      if (historyID && store)
                          store->update(*historyID,
                                        [&](HistoryItem& item) { item.summary = reply; });
                      HUD::show(QStringLiteral("Alt text copied"), reply, kStars, 4);
                  })
            .onFailed(qApp, [](const std::exception& e) {
                HUD::show(QStringLiteral("Couldn't describe"), messageOf(e), kWarning, 2.5);
            });
    });
}

void Tools::ask(const ScreenImage& image, WindowKeeper& windows) const {
    // The window keeper is the context object: if it is destroyed before the check ends, the
    // continuation doesn't run, so the captured reference isn't used after that.
    ai.checkAvailability().then(&windows, [tools = *this, image, &windows](bool available) {
        if (!available)
            return showUnavailable(tools.ai);
        AskWindowController::open(windows, image, tools);
    });
}

void Tools::translateText(const ScreenImage& image) const {
    ai.checkAvailability().then(qApp, [tools = *this, image](bool available) {
        if (!available)
            return showUnavailable(tools.ai);
        HUD::show(QStringLiteral("Translating…"), kBubble, 30);
        TextRecognizer::recognize(image.image, tools.text, tools.codes)
            .then(qApp,
                  [ai = tools.ai](const RecognitionResult& result) -> QFuture<QString> {
                      // Without text there is nothing to ask the model. The empty future just ends
                      // the chain, as nothing waits for it.
                      if (result.text.isEmpty()) {
                          HUD::show(QStringLiteral("No text found"), kWarning, 2.5);
                          return {};
                      }
                      // Read after recognition, so a target language changed in the meantime still
                      // counts.
                      const QString code = IntelligencePrefs::translateTarget.value(ai.defaults);
                      // Request failures are handled on this inner future. The outer chain isn't
                      // unwrapped, so its own handler sees recognition failures, and the two cases
                      // get different messages.
                      return ai
                          .respond(translationInstructions(languageName(code)),
                                   translationPrompt(result.text))
                          .then(qApp,
                                [](const QString& reply) {
                                    copy(reply);
                                    HUD::show(QStringLiteral("Translation copied"), reply, kBubble,
                                              4);
                                    // The value isn't used further; it gives this step the same
                                    // result type as the failure handler, which onFailed requires.
                                    return reply;
                                })
                          .onFailed(qApp, [](const std::exception& e) {
                              HUD::show(QStringLiteral("Couldn't translate"), messageOf(e),
                                        kWarning, 2.5);
                              return QString();
                          });
                  })
            .onFailed(qApp, [] {
                HUD::show(QStringLiteral("No text found"), kWarning, 2.5);
                return QFuture<QString>();
            });
    });
}

QFuture<QString> Tools::smartRename(const QString& path, const ScreenImage& image) const {
    // With the setting off, the path comes back in a finished future and neither the model nor
    // recognition is started.
    if (!IntelligencePrefs::smartFileNames.value(ai.defaults))
        return QtFuture::makeReadyFuture(path);
    // These steps touch no user interface, so they continue on whatever thread finished the step
    // before. The move is launched on a worker thread because it works on the disk.
    return ai.checkAvailability()
        .then(QtFuture::Launch::Sync,
              [tools = *this, image](bool available) -> QFuture<std::optional<QString>> {
                  if (!available)
                      return QtFuture::makeReadyFuture(std::optional<QString>());
                  return ImageContext::make(image.image, std::nullopt, tools.text, tools.codes)
                      .then(QtFuture::Launch::Sync,
                            [ai = tools.ai](const ImageContext& context) {
                                return ai.title(context);
                            })
                      .unwrap();
              })
        .unwrap()
        .then(QtFuture::Launch::Async,
              [path](const std::optional<QString>& title) {
                  // No title and a failed move both fall back to the original path, so the caller
                  // can go on using the result either way.
                  return title ? moveToTitle(path, *title).value_or(path) : path;
              })
        .onFailed([path] { return path; });
}

// The folder is made absolute, so a relative `path` still gives an absolute result. The suffix is
// what follows the last dot: "a.tar.gz" keeps "gz".
std::optional<QString> moveToTitle(const QString& path, const QString& title) {
    const QFileInfo info(path);
    const QDir folder = info.absoluteDir();
    for (int n = 1; n < kMaxNumberedNames; ++n) {
        const QString candidate = folder.filePath(FileUtil::numberedName(title, info.suffix(), n));
        // The move itself finds out whether a name is free. A separate check beforehand would
        // leave a gap in which another program could create the file. A taken name leads to the
        // next number, up to 9999.
        switch (moveWithoutReplacing(path, candidate)) {
        case Move::done:
            return candidate;
        case Move::taken:
            continue;
        case Move::failed:
            // A failure other than a taken name ends the search; no further number is tried.
            return std::nullopt;
        }
    }
    return std::nullopt;
}

} // namespace IntelligenceActions
