#pragma once

#include "platform/speech/SpeechEngine.h"

#include <QString>
#include <memory>
#include <mutex>
#include <vector>

// SpeechEngine over pocketsphinx with its US-English model. The sound is heard with a second
// of silence before and after it (word times still count from its start), and words come
// back with the capitals the model leaves out: the first word after a pause of more than
// 0.7 s, and "I". Loading a model takes about a
// second, so one loaded decoder is kept for the next recognition; recognitions that run at
// the same time each load their own. The pocketsphinx headers stay inside the .cpp: they
// clash with OpenCV's.
class PocketSphinxEngine final : public SpeechEngine {
public:
    // `modelFolder` holds the acoustic model folder "en-us", the language model
    // "en-us.lm.bin" and the dictionary "cmudict-en-us.dict".
    explicit PocketSphinxEngine(QString modelFolder = defaultModelFolder());
    ~PocketSphinxEngine() override;

    // Where Debian's pocketsphinx-en-us puts the model.
    static QString defaultModelFolder();

    bool supports(const QLocale& locale) const override;
    bool isAvailable() const override;
    SpeechTranscript transcribeFile(const QString& path) override;
    SpeechTranscript transcribeSamples(const int16_t* samples, size_t count) override;

    // A recognised word as pocketsphinx writes it, cleaned for the transcript: the mark of
    // an alternative pronunciation ("hello(2)") goes; silence and noise fillers ("<sil>",
    // "[NOISE]") give "".
    static QString cleanWord(const QString& word);
    // The capitals the model leaves out (it writes every word in lower case): the first
    // word, the first after a pause of more than 0.7 s, and the pronoun "I" (also in "i'm",
    // "i'll", ...).
    static void capitalise(std::vector<SpeechWord>& words);

private:
    class Decoder;
    class Run;
    std::unique_ptr<Decoder> takeDecoder();
    void giveBack(std::unique_ptr<Decoder> decoder);

    QString folder_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<Decoder>> idle_; // at most one
};
