// The three sounds (and a recording's chimes through its sources) go to the player they are
// handed, and only while "playSound" is on in the defaults they are handed.
#include "capture/core/Sound.h"
#include "capture/core/CaptureService.h"
#include "capture/flow/SystemCaptureSources.h"
#include "core/Defaults.h"
#include "core/settings/CapturePrefs.h"
#include "platform/sound/SoundPlayer.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Keeps what it was asked to play instead of playing it.
class RecordingSoundPlayer final : public SoundPlayer {
public:
    void playEvent(const QString& eventId, const QString& fallbackEvent) override {
        played << "event " + eventId + " else " + fallbackEvent;
    }
    void playFile(const QString& path) override {
        played << "file " + QFileInfo(path).fileName();
        files << path;
    }

    QStringList played;
    QStringList files;
};

struct Case {
    const char* name;
    void (*play)(SoundPlayer&, const Defaults&);
    QString expected;
};

} // namespace

TEST(Sound, EachSoundPlaysThroughTheHandedPlayerOnlyWhileSoundIsOn) {
    const Case cases[] = {
        {"shutter", Sound::playShutter, "event camera-shutter else bell"},
        {"start", Sound::playStart, "file record-start.wav"},
        {"stop", Sound::playStop, "file record-stop.wav"},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<Defaults> defaults = Defaults::inMemory();
        RecordingSoundPlayer player;
        // Absent, the setting is on.
        c.play(player, *defaults);
        EXPECT_EQ(player.played, QStringList{c.expected}) << c.name;
        // A bundled chime is played from a real file, not from the resources.
        for (const QString& file : player.files)
            EXPECT_TRUE(QFileInfo(file).isFile() && QFileInfo(file).size() > 0)
                << file.toStdString();

        CapturePrefs::playSound.set(false, *defaults);
        c.play(player, *defaults);
        EXPECT_EQ(player.played.size(), 1) << c.name;

        CapturePrefs::playSound.set(true, *defaults);
        c.play(player, *defaults);
        EXPECT_EQ(player.played, (QStringList{c.expected, c.expected})) << c.name;
    }
}

TEST(Sound, RecordingChimesPlayThroughTheSourcesPlayerOnlyWhileSoundIsOn) {
    const std::unique_ptr<Defaults> defaults = Defaults::inMemory();
    RecordingSoundPlayer player;
    const CaptureService capture(nullptr, nullptr); // the chimes take no picture
    SystemCaptureSources sources(
        capture, [&player]() -> SoundPlayer& { return player; }, *defaults);
    sources.playStart();
    sources.playStop();
    EXPECT_EQ(player.played, (QStringList{"file record-start.wav", "file record-stop.wav"}));

    CapturePrefs::playSound.set(false, *defaults);
    sources.playStart();
    sources.playStop();
    EXPECT_EQ(player.played.size(), 2);
}
