// The sound of a media file as one mono track: tracks mixed at their own start times,
// resampled, and the failures that must end a decode instead of giving silence.
#include "MediaFixtures.h"

#include "platform/media/AudioDecoder.h"
#include "platform/media/MediaError.h"
#include "support/SpeechFixtures.h"

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

namespace {

constexpr int kRate = 16000;

std::vector<int16_t> decode(const QString& path) {
    std::vector<int16_t> all;
    AudioDecoder::decodeMono(path, kRate, [&](const int16_t* samples, size_t count) {
        all.insert(all.end(), samples, samples + count);
    });
    return all;
}

// Root-mean-square level of the samples from `from` to `to` seconds.
double level(const std::vector<int16_t>& samples, double from, double to) {
    const size_t a = size_t(from * kRate), b = std::min(samples.size(), size_t(to * kRate));
    double sum = 0;
    for (size_t i = a; i < b; ++i)
        sum += double(samples[i]) * samples[i];
    return b > a ? std::sqrt(sum / double(b - a)) : 0;
}

class AudioDecoderTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(name); }

    bool ffmpeg(const QStringList& args) {
        return SpeechFixtures::run(
            "ffmpeg", QStringList{"-hide_banner", "-loglevel", "error", "-nostdin", "-y"} + args);
    }
};

TEST_F(AudioDecoderTest, TracksAreMixedAtTheirOwnStartTimes) {
    // A silent stereo track of 2 s at 44.1 kHz, and a 1 kHz tone at 48 kHz that starts at
    // 1 s and lasts half a second: the tone must come out at 1 s, at the output rate.
    ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "anullsrc=r=44100:cl=stereo:d=2", "-itsoffset", "1",
                        "-f", "lavfi", "-i", "sine=f=1000:r=48000:d=0.5", "-map", "0", "-map", "1",
                        "-c:a", "pcm_s16le", path("two.mkv")}));
    const std::vector<int16_t> mix = decode(path("two.mkv"));
    EXPECT_NEAR(double(mix.size()) / kRate, 2.0, 0.05);
    EXPECT_LT(level(mix, 0.0, 0.95), 50);
    EXPECT_GT(level(mix, 1.05, 1.45), 2000);
    EXPECT_LT(level(mix, 1.55, 2.0), 50);

    const std::vector<double> durations = AudioDecoder::trackDurations(path("two.mkv"));
    EXPECT_EQ(durations.size(), 2u);
}

TEST_F(AudioDecoderTest, TrackDurationsOfMoviesWithAndWithoutSound) {
    writeClip(path("sound.mp4"), {.frames = 10, .audio = true});
    writeClip(path("mute.mp4"), {.frames = 3});
    ASSERT_FALSE(SpeechFixtures::movie(path("short.mp4"), "lavfi:sine=d=0.1", 1.0).isEmpty());

    const std::vector<double> sound = AudioDecoder::trackDurations(path("sound.mp4"));
    ASSERT_EQ(sound.size(), 1u);
    EXPECT_NEAR(sound[0], 1.0, 0.05);
    // A tenth of a second exactly, so that "longer than 0.1 s" can be decided on it.
    EXPECT_EQ(AudioDecoder::trackDurations(path("short.mp4")), std::vector<double>{0.1});
    EXPECT_TRUE(AudioDecoder::trackDurations(path("mute.mp4")).empty());
    EXPECT_TRUE(decode(path("mute.mp4")).empty());
    EXPECT_THROW(AudioDecoder::trackDurations(path("missing.mp4")), MediaError);
}

TEST_F(AudioDecoderTest, ATrackOfUndecodablePacketsFailsInsteadOfGivingSilence) {
    ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "sine=d=1", "-c:a", "flac", path("tone.mkv")}));
    QFile file(path("tone.mkv"));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Every FLAC frame begins with the sync code FF F8; without it no frame decodes.
    QByteArray bytes = file.readAll();
    ASSERT_GT(bytes.count("\xff\xf8"), 0);
    bytes.replace("\xff\xf8", QByteArray(2, '\0'));
    file.seek(0);
    file.write(bytes);
    file.close();
    try {
        decode(path("tone.mkv"));
        FAIL() << "decoded a track of broken frames";
    } catch (const MediaError& e) {
        EXPECT_TRUE(e.message().startsWith("Could not decode the sound")) << e.what();
    }
}

} // namespace
