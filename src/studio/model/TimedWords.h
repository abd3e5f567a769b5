#pragma once

#include "platform/speech/SpeechEngine.h"
#include "studio/model/CaptionWord.h"

#include <QFuture>
#include <QList>
#include <QString>

// The Studio's side of speech transcription: the recording's words with their times, for
// captions and the transcript editor. Recognised on this computer; nothing is sent anywhere.
namespace Transcription {

// The words of the file's sound in order, each with its start and end in seconds from the
// start of the sound; empty when no speech was found. Runs off the GUI thread. Fails as
// Transcription::recognize() does: the no-sound message of requireSound(), "Speech
// recognition isn't available for your language", or the decoder's error. The engine adds
// no punctuation.
QFuture<QList<Captions::Word>> timedWords(const QString& path, SpeechEngine& engine);

// The recognised words as caption words.
QList<Captions::Word> captionWords(const SpeechTranscript& transcript);

} // namespace Transcription
