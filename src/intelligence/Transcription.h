#pragma once

#include "history/HistoryItem.h"
#include "platform/speech/SpeechEngine.h"

#include <QFuture>
#include <QString>

class HistoryStore;
class WindowKeeper;
namespace AIService {
struct Model;
}

// Speech transcription of recordings on this computer; nothing is sent anywhere. GUI
// thread: every function returns at once, the file work and the recognition run on worker
// threads, and each future finishes (with its result or its error), so no caller waits
// without end.
namespace Transcription {

// Transcribes the item's recording (its source file when it has one), stores the transcript
// on the item, then, when the on-device model is available, a summary and (when the item
// has none) a title from it, and opens a Transcript window kept by `windows`. Tells progress
// and failures in the HUD. Works on `store`, `engine` and `model` as handed in.
void transcribeAndSummarize(const HistoryItem& item, HistoryStore& store, SpeechEngine& engine,
                            const AIService::Model& model, WindowKeeper& windows);

// Finishes when the file has usable sound: at least one audio track longer than 0.1 s.
// Fails with AIError::unavailable(noSoundMessage()) otherwise, also when the file or its
// tracks cannot be read.
QFuture<void> requireSound(const QString& path);

// Whether speech recognition may be used. On this system it needs no permission: true.
QFuture<bool> authorize();

// The speech of the file as text ("" when none was found): requireSound(), then a check of
// the user's language, falling back to the engine's default language (AIError "Speech
// recognition isn't available for your language" when neither is known), then recognition. Decoding
// and model errors pass through as UserErrors.
QFuture<QString> transcribe(const QString& path, SpeechEngine& engine);

// The same road as transcribe(), giving the recognised words with their times (seconds from
// the start of the file's sound) as well as the text: for timed captions.
QFuture<SpeechTranscript> recognize(const QString& path, SpeechEngine& engine);

// The language speech is recognised in: the first language the user reads the
// application in.
QLocale currentLocale();

// The texts of the road, for tests and the self-check.
QString noSoundMessage();
QString unsupportedLanguageMessage();
QString summaryInstructions();
// The part of a transcript that goes to the model: its first 3500 characters.
QString summaryPrompt(const QString& transcript);

} // namespace Transcription
