#include "studio/render/OnDeviceMediaEngine.h"

#include "intelligence/Transcription.h"
#include "studio/model/TimedWords.h"
#include "studio/render/VoiceCleanup.h"

QFuture<bool> OnDeviceMediaEngine::authorize() {
    return Transcription::authorize();
}

QFuture<QList<Captions::Word>> OnDeviceMediaEngine::timedWords(const QString& source) {
    return Transcription::timedWords(source, speech_);
}

QFuture<void> OnDeviceMediaEngine::cleanUpVoice(const QString& source) {
    // The cleaned files are found again by their names when the composition is built.
    return VoiceCleanup::processAsync(source).then(QtFuture::Launch::Sync,
                                                   [](const std::vector<QString>&) {});
}
