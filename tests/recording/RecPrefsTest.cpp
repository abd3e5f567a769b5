/*
 * Checks how recording settings are read: what is registered, how stored text becomes enum values,
 * colours and device ids, and how RecordingOptions is assembled from them. The fixture hands each
 * test its own in-memory store with the defaults already registered. The tests write raw values
 * into that store and read them back through RecPrefs or RecordingOptions::fromSettings, expecting
 * a fallback where a text is not recognised. The final test needs no store, as it covers the
 * conversion between enum cases and their names.
 */
#include "recording/core/RecPrefs.h"
#include "core/Defaults.h"
#include "recording/core/RecordingOptions.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

class RecPrefsTest : public ::testing::Test {
protected:
    void SetUp() override { RecPrefs::registerDefaults(d); }

    std::unique_ptr<Defaults> defaults = Defaults::inMemory();
    // Refers to the object that defaults owns, so it must stay declared after it: members are
    // initialised in declaration order.
    Defaults& d = *defaults;
};

} // namespace

TEST_F(RecPrefsTest, RegistersTheRecordingDefaultsWithTheirTypes) {
    EXPECT_EQ(d.string("recCodec"), "h264");
    EXPECT_EQ(d.integer("recFPS"), 30);
    EXPECT_TRUE(d.boolValue("recRetina"));
    EXPECT_EQ(d.doubleValue("recClickSize"), 44.0);
    EXPECT_EQ(d.doubleValue("recKeystrokeSize"), 22.0);
    EXPECT_EQ(d.integer("recCountdown"), 3);
    EXPECT_EQ(d.integer("gifFPS"), 15);
    EXPECT_EQ(d.integer("gifMaxWidth"), 800);
    // The shortcut name and the microphone have no registered value, so even hasValue is false for
    // them.
    EXPECT_FALSE(d.hasValue("recStartShortcutName"));
    EXPECT_FALSE(d.hasValue("recMicrophoneID"));
    // Registering writes nothing.
    EXPECT_FALSE(d.contains("recCodec"));
}

TEST_F(RecPrefsTest, ReadsOptionsWithAFallbackForAnythingElse) {
    // Each text goes into both the codec key and the camera size key, so one row checks two
    // readers: "small" is a size but no codec and gives h264 with small.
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
            d.reload();
        }
        EXPECT_EQ(RecPrefs::codec(d), c.codec) << (c.stored ? c.stored : "(none)");
        EXPECT_EQ(RecPrefs::cameraSize(d), c.size) << (c.stored ? c.stored : "(none)");
    }

    d.setString("recCameraShape", "roundedRect");
    d.setString("recClickStyle", "outline");
    d.setString("recKeystrokeMode", "combos");
    d.setString("recKeystrokePosition", "top");
    d.setString("recKeystrokeStyle", "light");
    EXPECT_EQ(RecPrefs::cameraShape(d), CameraShape::roundedRect);
    EXPECT_EQ(RecPrefs::clickStyle(d), ClickStyle::outline);
    EXPECT_EQ(RecPrefs::keystrokeMode(d), KeystrokeMode::combos);
    EXPECT_EQ(RecPrefs::keystrokePosition(d), KeystrokePosition::top);
    EXPECT_EQ(RecPrefs::keystrokeStyle(d), OverlayTheme::light);
    // Names are matched with their case: "Light" is not a case name, so the style falls back to
    // dark although "light" was accepted above.
    d.setString("recKeystrokeStyle", "Light");
    EXPECT_EQ(RecPrefs::keystrokeStyle(d), OverlayTheme::dark);
}

TEST_F(RecPrefsTest, ClickColourIsSixHexDigitsOrSystemRed) {
    // The leading # may be missing, and QColor::name returns lower case with it, so 00ff7f reads
    // as #00ff7f. QColor itself could parse "#FFF" and "red", yet both must give the fallback
    // #ff453a.
    const struct {
        const char* stored;
        const char* colour;
    } cases[] = {
        {"#FF3B30", "#ff3b30"}, {"00ff7f", "#00ff7f"}, {"#FFF", "#ff453a"},
        {"red", "#ff453a"},     {"", "#ff453a"},
    };
    for (const auto& c : cases) {
        d.setString("recClickColor", c.stored);
        EXPECT_EQ(RecPrefs::clickColor(d).name(), QString(c.colour)) << c.stored;
    }
}

TEST_F(RecPrefsTest, DeviceIdsAreNoneWhenEmpty) {
    EXPECT_EQ(RecPrefs::microphoneID(d), std::nullopt);
    d.setString("recMicrophoneID", "");
    EXPECT_EQ(RecPrefs::microphoneID(d), std::nullopt);
    d.setString("recMicrophoneID", "alsa_input.usb");
    EXPECT_EQ(RecPrefs::microphoneID(d), QString("alsa_input.usb"));
    d.setString("recCameraID", "");
    EXPECT_EQ(RecPrefs::cameraID(d), std::nullopt);
}

TEST_F(RecPrefsTest, RecordingOptionsFollowTheSettings) {
    // A rate of 2 is raised to 5, while 120 passes unchanged below.
    d.setInteger("recFPS", 2);
    EXPECT_EQ(RecordingOptions::fromSettings(false, true, false, false, d).fps, 5);
    d.setInteger("recFPS", 120);
    d.setString("recCodec", "hevc");
    const RecordingOptions video = RecordingOptions::fromSettings(false, false, true, true, d);
    EXPECT_EQ(video.fps, 120);
    EXPECT_TRUE(video.retina);
    EXPECT_EQ(video.codec, VideoCodec::hevc);
    EXPECT_FALSE(video.showCursor);
    EXPECT_TRUE(video.systemAudio && video.microphone);
    // A GIF recording takes the GIF rate and is never Retina.
    const RecordingOptions gif = RecordingOptions::fromSettings(true, true, false, false, d);
    // recFPS is still 120 here, so 15 shows that the registered gifFPS was used.
    EXPECT_EQ(gif.fps, 15);
    EXPECT_FALSE(gif.retina);
}

TEST(RecordingOptionNames, RawValuesAreTheCaseNames) {
    EXPECT_EQ(toString(CameraShape::roundedRect), "roundedRect");
    EXPECT_EQ(fromString<OverlayTheme>("light"), OverlayTheme::light);
    // A failed lookup gives nullopt; the fallback to a default case belongs to the RecPrefs
    // readers.
    EXPECT_EQ(fromString<CameraSize>("Medium"), std::nullopt);
    for (CameraSize v : AllCases<CameraSize>::value)
        EXPECT_EQ(fromString<CameraSize>(toString(v)), v);
}
