/*
 * Converts recognised speech into caption words, keeping the order and copying each word's text,
 * start and end.
 */
#include "studio/model/TimedWords.h"

#include "intelligence/Transcription.h"

namespace Transcription {

QList<Captions::Word> captionWords(const SpeechTranscript& transcript) {
    QList<Captions::Word> words;
    words.reserve(qsizetype(transcript.words.size()));
    for (const SpeechWord& word : transcript.words)
        words.append({word.text, word.start, word.end});
    return words;
}

QFuture<QList<Captions::Word>> timedWords(const QString& path, SpeechEngine& engine) {
    // Sync needs no extra thread for this short conversion. If recognition fails, the conversion
    // is skipped and the error passes to the returned future.
    return recognize(path, engine).then(QtFuture::Launch::Sync, [](const SpeechTranscript& t) {
        return captionWords(t);
    });
}

} // namespace Transcription
