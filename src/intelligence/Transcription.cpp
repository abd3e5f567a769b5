#include "intelligence/Transcription.h"

#include "core/FailureMessage.h"
#include "design/HUD.h"
#include "design/WindowKeeper.h"
#include "history/HistoryStore.h"
#include "intelligence/AIError.h"
#include "intelligence/AIService.h"
#include "intelligence/Graphemes.h"
#include "intelligence/TranscriptWindowController.h"
#include "platform/media/AudioDecoder.h"
#include "platform/media/MediaError.h"
#include "util/VideoInfo.h"
#include <QCoreApplication>
#include <QPointer>
#include <QtConcurrent>
#include <algorithm>
#include <optional>

namespace Transcription {

namespace {

constexpr int kMaxSummaryPrompt = 3500;
// A track must last longer than this (seconds) to count as sound.
constexpr double kShortestSound = 0.1;
constexpr double kProblemSeconds = 2.5;
constexpr double kConfirmSeconds = 1.6;
constexpr double kTranscribingSeconds = 600;
constexpr double kSummarizingSeconds = 60;
const QString kWarning = QStringLiteral("exclamationmark.triangle.fill");
const QString kWaveform = QStringLiteral("waveform");
const QString kStars = QStringLiteral("sparkles");

QObject* application() {
    return QCoreApplication::instance();
}

void showProblem(const QString& title, const QString& detail = {}) {
    HUD::show(title, detail, kWarning, kProblemSeconds);
}

// The last step of every run that found speech: the message and a new window, while the
// keeper of the application's windows is there to keep it.
void showTranscript(const QPointer<WindowKeeper>& windows, const QString& transcript,
                    const std::optional<QString>& summary) {
    HUD::show(QStringLiteral("Transcript ready"), kWaveform, kConfirmSeconds);
    if (windows)
        TranscriptWindowController::open(*windows, transcript, summary);
}

// Stores the model's summary on the item, and a title from its first line when the item
// has none. A first line that cleans up to nothing (a bare "Title:") sets no title.
void storeSummary(HistoryStore* store, const QUuid& id, const QString& summary) {
    if (!store)
        return;
    store->update(id, [&](HistoryItem& item) {
        item.summary = summary;
        if (!item.title) {
            const QString title = AIService::sanitizeTitle(summary);
            if (!title.isEmpty())
                item.title = title;
        }
    });
}

void summarize(const AIService::Model& model, QPointer<HistoryStore> store,
               QPointer<WindowKeeper> windows, const QUuid& id, const QString& transcript) {
    model.checkAvailability().then(
        application(), [model, store, windows, id, transcript](QFuture<bool> available) {
            bool usable = false;
            try {
                usable = available.result();
            } catch (...) {
            }
            if (!usable)
                return showTranscript(windows, transcript, std::nullopt);
            HUD::show(QStringLiteral("Summarizing…"), kStars, kSummarizingSeconds);
            model.respond(summaryInstructions(), summaryPrompt(transcript))
                .then(application(), [store, windows, id, transcript](QFuture<QString> reply) {
                    // A failed summary is dropped: the transcript alone is shown.
                    std::optional<QString> summary;
                    try {
                        summary = reply.result();
                    } catch (...) {
                    }
                    if (summary)
                        storeSummary(store, id, *summary);
                    showTranscript(windows, transcript, summary);
                });
        });
}

} // namespace

QString noSoundMessage() {
    return QStringLiteral("This recording has no sound to transcribe. Turn on the microphone "
                          "when you record to get captions and transcripts.");
}

QString unsupportedLanguageMessage() {
    return QStringLiteral("Speech recognition isn't available for your language");
}

QString summaryInstructions() {
    return QStringLiteral("Summarize the narration of a screen recording. Reply with a one-line "
                          "title, then three short bullet points starting with '- '.");
}

QString summaryPrompt(const QString& transcript) {
    return Graphemes::prefix(transcript, kMaxSummaryPrompt);
}

QLocale currentLocale() {
    // The language the user reads the application in (LANGUAGE, LC_MESSAGES, LANG), which
    // can differ from the locale of numbers and dates.
    const QStringList languages = QLocale().uiLanguages();
    return languages.isEmpty() ? QLocale() : QLocale(languages.first());
}

QFuture<void> requireSound(const QString& path) {
    return QtConcurrent::run([path] {
        std::vector<double> durations;
        try {
            durations = AudioDecoder::trackDurations(path);
        } catch (const MediaError&) {
            // An unreadable file has no usable sound either.
        }
        if (std::none_of(durations.begin(), durations.end(),
                         [](double seconds) { return seconds > kShortestSound; }))
            throw AIError::unavailable(noSoundMessage());
    });
}

QFuture<bool> authorize() {
    return QtFuture::makeReadyFuture(true);
}

QFuture<SpeechTranscript> recognize(const QString& path, SpeechEngine& engine) {
    // The language is the one in use when the request is made.
    const QLocale locale = currentLocale();
    return requireSound(path).then(QtFuture::Launch::Async, [path, locale, &engine] {
        // A language the engine does not know falls back to the engine's default language
        // (the C locale stands for it), as English speech is common whatever the UI reads.
        if (!(engine.supports(locale) || engine.supports(QLocale::c())) || !engine.isAvailable())
            throw AIError::unavailable(unsupportedLanguageMessage());
        return engine.transcribeFile(path);
    });
}

QFuture<QString> transcribe(const QString& path, SpeechEngine& engine) {
    return recognize(path, engine).then(QtFuture::Launch::Sync, [](const SpeechTranscript& t) {
        return t.text;
    });
}

void transcribeAndSummarize(const HistoryItem& item, HistoryStore& store, SpeechEngine& engine,
                            const AIService::Model& ai, WindowKeeper& windows) {
    const QString path = store.filePath(item.sourceFileName.value_or(item.fileName));
    const QUuid id = item.id;
    // The store may go while the run works (a test's own store); nothing is stored then.
    QPointer<HistoryStore> storeRef(&store);
    QPointer<WindowKeeper> windowsRef(&windows);
    VideoInfo::loadAsync(path).then(application(), [path, id, storeRef, windowsRef, &engine,
                                                    ai](const std::optional<VideoInfo>& info) {
        if (!info || !info->hasAudio)
            return showProblem(QStringLiteral("This recording has no audio"),
                               QStringLiteral("Turn on the microphone or computer audio when "
                                              "recording"));
        HUD::show(QStringLiteral("Transcribing on this computer…"), kWaveform,
                  kTranscribingSeconds);
        transcribe(path, engine)
            .then(application(), [id, storeRef, windowsRef, ai](QFuture<QString> done) {
                QString text;
                try {
                    text = done.result();
                } catch (...) {
                    return showProblem(QStringLiteral("Transcription failed"),
                                       failureMessage(std::current_exception()));
                }
                if (text.isEmpty())
                    return showProblem(QStringLiteral("No speech found"));
                if (storeRef)
                    storeRef->update(id, [&](HistoryItem& stored) { stored.transcript = text; });
                summarize(ai, storeRef, windowsRef, id, text);
            });
    });
}

} // namespace Transcription
