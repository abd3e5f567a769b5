// SpeechEngine over pocketsphinx. This translation unit is the only one that includes the
// pocketsphinx and sphinxbase headers.
#include "platform/speech/PocketSphinxEngine.h"

#include "core/UserError.h"
#include "platform/media/AudioDecoder.h"

#include <pocketsphinx.h>
#include <sphinxbase/cmn.h>
#include <sphinxbase/err.h>
#include <sphinxbase/feat.h>

#include <QFileInfo>
#include <algorithm>

namespace {

// Pieces fed to the decoder between two looks at whether speech goes on: 128 ms.
constexpr size_t kPiece = 2048;
// Utterances are kept short, as the decoder's search grows with their length: after
// kLongUtterance samples one ends at the next quiet piece, after kLongestUtterance anyway.
constexpr size_t kLongUtterance = 20 * SpeechEngine::kSampleRate;
constexpr size_t kLongestUtterance = 30 * SpeechEngine::kSampleRate;
// A piece is quiet when its mean square is below this share of the utterance's (-12 dB).
constexpr double kQuietShare = 1.0 / 16;
// Silence around the sound: the decoder's voice detection needs to hear some quiet before
// speech to notice where it begins (speech in the first 0.3 s was lost without it), and
// after it to end the last utterance.
constexpr size_t kPadding = SpeechEngine::kSampleRate;
// A pause longer than this starts a new sentence (as it starts a new caption cue), whose
// first word is written with a capital.
constexpr double kSentencePause = 0.7;

} // namespace

void PocketSphinxEngine::capitalise(std::vector<SpeechWord>& words) {
    const SpeechWord* previous = nullptr;
    for (SpeechWord& word : words) {
        const bool sentence = !previous || word.start - previous->end > kSentencePause;
        const bool pronoun = word.text == QLatin1String("i") || word.text.startsWith("i'");
        if ((sentence || pronoun) && !word.text.isEmpty())
            word.text[0] = word.text[0].toUpper();
        previous = &word;
    }
}

namespace {

void quietLogging() {
    // pocketsphinx writes its progress to standard error; failures reach callers as
    // exceptions instead.
    static std::once_flag once;
    std::call_once(once, [] { err_set_logfp(nullptr); });
}

} // namespace

// One loaded model.
class PocketSphinxEngine::Decoder {
public:
    explicit Decoder(const QString& folder) {
        quietLogging();
        const QByteArray hmm = QFile::encodeName(folder + "/en-us");
        const QByteArray lm = QFile::encodeName(folder + "/en-us.lm.bin");
        const QByteArray dict = QFile::encodeName(folder + "/cmudict-en-us.dict");
        config_ =
            cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.constData(), "-lm", lm.constData(),
                        "-dict", dict.constData(), "-logfn", "/dev/null", nullptr);
        if (config_)
            decoder_ = ps_init(config_);
        if (!decoder_) {
            if (config_)
                cmd_ln_free_r(config_);
            throw UserError(QStringLiteral("The speech model could not be loaded"));
        }
        frameRate_ = cmd_ln_int32_r(config_, "-frate");
        if (frameRate_ <= 0)
            frameRate_ = 100;
        if (cmn_t* cmn = channelMean())
            initialMean_.resize(size_t(cmn->veclen));
        if (cmn_t* cmn = channelMean(); cmn && !initialMean_.empty())
            cmn_live_get(cmn, initialMean_.data());
    }
    ~Decoder() {
        ps_free(decoder_);
        cmd_ln_free_r(config_);
    }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    ps_decoder_t* get() const { return decoder_; }
    int frameRate() const { return frameRate_; }

    // The decoder adapts its estimate of the channel (the cepstral mean) to the sound it
    // hears and keeps it from one stream to the next. A new recording starts from the
    // model's own estimate again, so that a reused decoder hears it as a fresh one would.
    void resetChannel() {
        if (cmn_t* cmn = channelMean(); cmn && !initialMean_.empty())
            cmn_live_set(cmn, initialMean_.data());
    }

private:
    cmn_t* channelMean() const {
        feat_t* feat = ps_get_feat(decoder_);
        return feat ? feat->cmn_struct : nullptr;
    }

    cmd_ln_t* config_ = nullptr;
    ps_decoder_t* decoder_ = nullptr;
    int frameRate_ = 100;
    std::vector<mfcc_t> initialMean_;
};

// One recognition: the sound arrives in pieces; the decoder's own voice detection splits it
// into utterances at pauses, and each finished utterance adds its words.
class PocketSphinxEngine::Run {
public:
    explicit Run(Decoder& decoder)
        : decoder_(decoder) {
        // A new stream: word times count from this sound's start again.
        decoder_.resetChannel();
        ps_start_stream(decoder_.get());
        ps_start_utt(decoder_.get());
        feedSilence();
    }

    void feed(const int16_t* samples, size_t count) {
        heard_ += count;
        push(samples, count);
    }

    SpeechTranscript finish() {
        feedSilence();
        if (!held_.empty())
            process(held_.data(), held_.size());
        endUtterance(false);
        capitalise(transcript_.words);
        QStringList texts;
        for (const SpeechWord& word : transcript_.words)
            texts << word.text;
        transcript_.text = texts.join(QLatin1Char(' '));
        return std::move(transcript_);
    }

private:
    // The sound goes to the decoder in pieces of exactly kPiece samples, however it
    // arrives, so that utterances split where `pocketsphinx_continuous` splits them.
    void push(const int16_t* samples, size_t count) {
        if (!held_.empty()) {
            const size_t take = std::min(count, kPiece - held_.size());
            held_.insert(held_.end(), samples, samples + take);
            samples += take;
            count -= take;
            if (held_.size() < kPiece)
                return;
            process(held_.data(), held_.size());
            held_.clear();
        }
        while (count >= kPiece) {
            process(samples, kPiece);
            samples += kPiece;
            count -= kPiece;
        }
        held_.assign(samples, samples + count);
    }

    void feedSilence() {
        const std::vector<int16_t> silence(kPadding, 0);
        push(silence.data(), silence.size());
    }

    void process(const int16_t* samples, size_t count) {
        ps_process_raw(decoder_.get(), samples, count, FALSE, FALSE);
        const bool inSpeech = ps_get_in_speech(decoder_.get());
        if (!inSpeech && !speaking_)
            return; // the silence before speech does not count towards its length
        double energy = 0;
        for (size_t i = 0; i < count; ++i)
            energy += double(samples[i]) * samples[i];
        uttSamples_ += count;
        uttEnergy_ += energy;
        if (inSpeech) {
            speaking_ = true;
            const bool quiet = count > 0 && energy / double(count) <
                                                kQuietShare * uttEnergy_ / double(uttSamples_);
            if (uttSamples_ >= kLongestUtterance || (uttSamples_ >= kLongUtterance && quiet))
                endUtterance(true);
        } else if (speaking_) {
            endUtterance(true);
        }
    }

    void endUtterance(bool another) {
        ps_end_utt(decoder_.get());
        const double rate = decoder_.frameRate();
        for (ps_seg_t* seg = ps_seg_iter(decoder_.get()); seg; seg = ps_seg_next(seg)) {
            const QString text = cleanWord(QString::fromUtf8(ps_seg_word(seg)));
            if (text.isEmpty())
                continue;
            int first = 0, last = 0;
            ps_seg_frames(seg, &first, &last);
            // Times count from the sound's start, after the silence put before it, and stay
            // within the sound.
            const double padding = double(kPadding) / SpeechEngine::kSampleRate;
            const double length = double(heard_) / SpeechEngine::kSampleRate;
            transcript_.words.push_back({text, std::clamp(first / rate - padding, 0.0, length),
                                         std::clamp((last + 1) / rate - padding, 0.0, length)});
        }
        speaking_ = false;
        uttSamples_ = 0;
        uttEnergy_ = 0;
        if (another)
            ps_start_utt(decoder_.get());
    }

    Decoder& decoder_;
    SpeechTranscript transcript_;
    std::vector<int16_t> held_; // less than one piece, waiting for more
    size_t heard_ = 0;          // samples of the sound itself, without the silence around it
    bool speaking_ = false;
    size_t uttSamples_ = 0; // fed since the utterance began
    double uttEnergy_ = 0;  // their sum of squares
};

PocketSphinxEngine::PocketSphinxEngine(QString modelFolder)
    : folder_(std::move(modelFolder)) {}

PocketSphinxEngine::~PocketSphinxEngine() = default;

QString PocketSphinxEngine::defaultModelFolder() {
    return QStringLiteral("/usr/share/pocketsphinx/model/en-us");
}

bool PocketSphinxEngine::supports(const QLocale& locale) const {
    const QLocale::Language language = locale.language();
    return language == QLocale::English || language == QLocale::C ||
           language == QLocale::AnyLanguage;
}

bool PocketSphinxEngine::isAvailable() const {
    return QFileInfo(folder_ + "/en-us/mdef").isFile() &&
           QFileInfo(folder_ + "/en-us.lm.bin").isFile() &&
           QFileInfo(folder_ + "/cmudict-en-us.dict").isFile();
}

QString PocketSphinxEngine::cleanWord(const QString& word) {
    if (word.isEmpty() || word.startsWith(QLatin1Char('<')) || word.startsWith(QLatin1Char('[')) ||
        word.startsWith(QLatin1Char('+')))
        return {};
    const qsizetype paren = word.indexOf(QLatin1Char('('));
    return paren > 0 ? word.left(paren) : word;
}

std::unique_ptr<PocketSphinxEngine::Decoder> PocketSphinxEngine::takeDecoder() {
    {
        const std::lock_guard lock(mutex_);
        if (!idle_.empty()) {
            std::unique_ptr<Decoder> decoder = std::move(idle_.back());
            idle_.pop_back();
            return decoder;
        }
    }
    // pocketsphinx ends the process on some missing files; they are checked first.
    if (!isAvailable())
        throw UserError(QStringLiteral("The speech model is not installed"));
    return std::make_unique<Decoder>(folder_);
}

void PocketSphinxEngine::giveBack(std::unique_ptr<Decoder> decoder) {
    const std::lock_guard lock(mutex_);
    if (idle_.empty())
        idle_.push_back(std::move(decoder));
}

SpeechTranscript PocketSphinxEngine::transcribeFile(const QString& path) {
    std::unique_ptr<Decoder> decoder = takeDecoder();
    SpeechTranscript transcript;
    {
        Run run(*decoder);
        // A decoding failure leaves the decoder in mid-utterance; it is dropped, not reused.
        AudioDecoder::decodeMono(path, kSampleRate, [&run](const int16_t* samples, size_t count) {
            run.feed(samples, count);
        });
        transcript = run.finish();
    }
    giveBack(std::move(decoder));
    return transcript;
}

SpeechTranscript PocketSphinxEngine::transcribeSamples(const int16_t* samples, size_t count) {
    std::unique_ptr<Decoder> decoder = takeDecoder();
    SpeechTranscript transcript;
    {
        Run run(*decoder);
        run.feed(samples, count);
        transcript = run.finish();
    }
    giveBack(std::move(decoder));
    return transcript;
}

std::unique_ptr<SpeechEngine> SpeechEngine::create() {
    return std::make_unique<PocketSphinxEngine>();
}
