#pragma once

#include <QLocale>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// One recognised word and where it lies in the recording, in seconds from the start of the
// file's sound.
struct SpeechWord {
    QString text;
    double start = 0;
    double end = 0;

    bool operator==(const SpeechWord&) const = default;
};

// What was said: the words in order and the text they make (words joined by single
// spaces; the engine adds no punctuation). Empty when no speech was found.
struct SpeechTranscript {
    QString text;
    std::vector<SpeechWord> words;

    bool isEmpty() const { return words.empty(); }
};

// Speech recognition on this computer: nothing is sent anywhere. The Linux implementation
// recognises US English with pocketsphinx. Blocking: call it from a worker thread. Several
// recognitions may run at once; each then uses a model of its own.
class SpeechEngine {
public:
    virtual ~SpeechEngine() = default;

    // The rate of the samples recognise() takes: mono, signed 16-bit.
    static constexpr int kSampleRate = 16000;

    // Whether the engine understands speech in `locale`'s language. A locale that names no
    // language (C, POSIX) stands for the engine's own default language.
    virtual bool supports(const QLocale& locale) const = 0;
    // Whether the engine's model is installed, so that recognition can run at all. Cheap.
    virtual bool isAvailable() const = 0;

    // The speech of every audio track of a local media file, mixed. Throws a UserError
    // when the file cannot be read or decoded (MediaError) or the model cannot be loaded.
    virtual SpeechTranscript transcribeFile(const QString& path) = 0;
    // The speech of `count` samples at kSampleRate. Throws a UserError when the model cannot
    // be loaded.
    virtual SpeechTranscript transcribeSamples(const int16_t* samples, size_t count) = 0;

    // The recogniser of this system. The shell makes one and hands it to what transcribes.
    static std::unique_ptr<SpeechEngine> create();
};
