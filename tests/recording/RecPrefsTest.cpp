#include "recording/RecPrefs.h"
#include "core/Defaults.h"
#include "recording/RecordingOptions.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

class RecPrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        QFile::remove(Defaults::shared().fileName());
        Defaults::shared().reloadForTesting();
        RecPrefs::registerDefaults();
    }
};

} // namespace

TEST_F(RecPrefsTest, RegistersTheRecordingDefaultsWithTheirTypes) {
    const Defaults& d = Defaults::shared();
    EXPECT_EQ(d.string("recCodec"), "h264");
    EXPECT_EQ(d.integer("recFPS"), 30);
    EXPECT_TRUE(d.boolValue("recRetina"));
    EXPECT_EQ(d.doubleValue("recClickSize"), 44.0);
    EXPECT_EQ(d.doubleValue("recKeystrokeSize"), 22.0);
    EXPECT_EQ(d.integer("recCountdown"), 3);
    EXPECT_EQ(d.integer("gifFPS"), 15);
    EXPECT_EQ(d.integer("gifMaxWidth"), 800);
    EXPECT_FALSE(d.hasValue("recStartShortcutName"));
    EXPECT_FALSE(d.hasValue("recMicrophoneID"));
    // Registering writes nothing.
    EXPECT_FALSE(d.contains("recCodec"));
}

TEST_F(RecPrefsTest, ReadsOptionsWithAFallbackForAnythingElse) {
    Defaults& d = Defaults::shared();
    const struct {
        const char* stored; // nullptr: removed
        VideoCodec codec;
        CameraSize size;
    } cases[] = {
        {"hevc", VideoCodec::hevc, CameraSize::medium},
        {"HEVC", VideoCodec::h264, CameraSize::medium},
        {"av1", VideoCodec::h264, CameraSize::medium},
        {"", VideoCodec::h264, CameraSize::medium},
        {"huge", VideoCodec::h264, CameraSize::medium},
        {"small", VideoCodec::h264, CameraSize::small},
        {"large", VideoCodec::h264, CameraSize::large},
        {nullptr, VideoCodec::h264, CameraSize::medium},
    };
    for (const auto& c : cases) {
        if (c.stored) {
            d.setString("recCodec", c.stored);
            d.setString("recCameraSize", c.stored);
        } else {
            d.remove("recCodec");
            d.remove("recCameraSize");
            // A missing size is medium even without the registered value.
            Defaults::shared().reloadForTesting();
        }
        EXPECT_EQ(RecPrefs::codec(), c.codec) << (c.stored ? c.stored : "(none)");
        EXPECT_EQ(RecPrefs::cameraSize(), c.size) << (c.stored ? c.stored : "(none)");
    }

    d.setString("recCameraShape", "roundedRect");
    d.setString("recClickStyle", "outline");
    d.setString("recKeystrokeMode", "combos");
    d.setString("recKeystrokePosition", "top");
    d.setString("recKeystrokeStyle", "light");
    EXPECT_EQ(RecPrefs::cameraShape(), CameraShape::roundedRect);
    EXPECT_EQ(RecPrefs::clickStyle(), ClickStyle::outline);
    EXPECT_EQ(RecPrefs::keystrokeMode(), KeystrokeMode::combos);
    EXPECT_EQ(RecPrefs::keystrokePosition(), KeystrokePosition::top);
    EXPECT_EQ(RecPrefs::keystrokeStyle(), OverlayTheme::light);
    d.setString("recKeystrokeStyle", "Light");
    EXPECT_EQ(RecPrefs::keystrokeStyle(), OverlayTheme::dark);
}

TEST_F(RecPrefsTest, ClickColourIsSixHexDigitsOrSystemRed) {
    Defaults& d = Defaults::shared();
    const struct {
        const char* stored;
        const char* colour;
    } cases[] = {
        {"#FF3B30", "#ff3b30"}, {"00ff7f", "#00ff7f"}, {"#FFF", "#ff453a"},
        {"red", "#ff453a"},     {"", "#ff453a"},
    };
    for (const auto& c : cases) {
        d.setString("recClickColor", c.stored);
        EXPECT_EQ(RecPrefs::clickColor().name(), QString(c.colour)) << c.stored;
    }
}

TEST_F(RecPrefsTest, DeviceIdsAreNoneWhenEmpty) {
    Defaults& d = Defaults::shared();
    EXPECT_EQ(RecPrefs::microphoneID(), std::nullopt);
    d.setString("recMicrophoneID", "");
    EXPECT_EQ(RecPrefs::microphoneID(), std::nullopt);
    d.setString("recMicrophoneID", "alsa_input.usb");
    EXPECT_EQ(RecPrefs::microphoneID(), QString("alsa_input.usb"));
    d.setString("recCameraID", "");
    EXPECT_EQ(RecPrefs::cameraID(), std::nullopt);
}

TEST_F(RecPrefsTest, RecordingOptionsFollowTheSettings) {
    Defaults& d = Defaults::shared();
    d.setInteger("recFPS", 2);
    EXPECT_EQ(RecordingOptions::fromSettings(false, true, false, false).fps, 5);
    d.setInteger("recFPS", 120);
    d.setString("recCodec", "hevc");
    const RecordingOptions video = RecordingOptions::fromSettings(false, false, true, true);
    EXPECT_EQ(video.fps, 120);
    EXPECT_TRUE(video.retina);
    EXPECT_EQ(video.codec, VideoCodec::hevc);
    EXPECT_FALSE(video.showCursor);
    EXPECT_TRUE(video.systemAudio && video.microphone);
    // A GIF recording takes the GIF rate and is never Retina.
    const RecordingOptions gif = RecordingOptions::fromSettings(true, true, false, false);
    EXPECT_EQ(gif.fps, 15);
    EXPECT_FALSE(gif.retina);
}

TEST(RecordingOptionNames, RawValuesAreTheCaseNames) {
    EXPECT_EQ(toString(CameraShape::roundedRect), "roundedRect");
    EXPECT_EQ(fromString<OverlayTheme>("light"), OverlayTheme::light);
    EXPECT_EQ(fromString<CameraSize>("Medium"), std::nullopt);
    for (CameraSize v : AllCases<CameraSize>::value)
        EXPECT_EQ(fromString<CameraSize>(toString(v)), v);
}
