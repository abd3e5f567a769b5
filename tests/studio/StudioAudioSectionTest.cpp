// The inspector's Audio section offscreen over a model with stub media and file choosers:
// the volume, the voice clean-up switch through its whole run, and the background music.
#include "studio/window/StudioAudioSection.h"
#include "StudioModelFixture.h"
#include "background/LabeledSlider.h"
#include "design/controls/AccentSwitchStyle.h"
#include "design/controls/ProgressSpinner.h"
#include "design/controls/SecondaryButtonStyle.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

// Puts the section in a real window and drives it with mouse clicks, then reads the outcome both
// from its widgets and from the project settings in the model. show() has to come first in a test:
// it makes the model, the window and the section in that order, and click() and flip() then act on
// what it left. The media and chooser objects let a test decide when a clean-up ends, how it ends
// and which file is picked.
class StudioAudioSectionTest : public StudioModelTest {
protected:
    StudioAudioSection& show(const StudioSettings& project = {}) {
        make(project);
        // The window owns the layout and the section, so replacing or resetting host deletes both
        // and leaves the section pointer dangling until the next show().
        host = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(host.get());
        layout->setContentsMargins(18, 18, 18, 18);
        section = new StudioAudioSection(*model, host.get());
        layout->addWidget(section);
        layout->addStretch(1);
        host->resize(300, 400);
        host->show();
        // isVisible() is true only while the window itself is shown, so the visibility checks in
        // the tests depend on this wait.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(host.get()));
        return *section;
    }

    void flip() {
        AccentSwitchStyle* t = section->cleanVoiceSwitch();
        // Aims at the middle of the drawn track, which need not be the middle of the whole widget.
        QTest::mouseClick(t, Qt::LeftButton, {}, t->trackRect().center().toPoint());
    }
    static void click(QAbstractButton* b) {
        // A failed ASSERT returns from click() alone, so the test goes on without the click and
        // its later checks fail too.
        ASSERT_TRUE(b->isVisible());
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
    }

    // Members of this class are destroyed before those of the base class, so the window and its
    // section are gone before the fixture's model is.
    std::unique_ptr<QWidget> host;
    StudioAudioSection* section = nullptr;
};

TEST_F(StudioAudioSectionTest, ANewProjectShowsFullVolumeAndTheAddButton) {
    StudioAudioSection& s = show();
    EXPECT_EQ(s.volumeSlider()->valueText(), "100%");
    EXPECT_FALSE(s.cleanVoiceSwitch()->isChecked());
    EXPECT_TRUE(s.cleanVoiceSwitch()->isEnabled());
    EXPECT_FALSE(s.cleanVoiceSpinner()->isVisible());
    EXPECT_TRUE(s.addMusicButton()->isVisible());
    EXPECT_EQ(s.addMusicButton()->text(), "Add Background Music…");
    EXPECT_FALSE(s.musicRow()->isVisible());
    EXPECT_FALSE(s.musicVolumeSlider()->isVisible());
    EXPECT_EQ(s.cleanVoiceSwitch()->toolTip(),
              "Removes rumble and turns down background noise between words, on this computer");
}

TEST_F(StudioAudioSectionTest, ChosenMusicShowsByNameAndRemovingItKeepsItsVolume) {
    StudioAudioSection& s = show();
    chooser.answers = {QStringLiteral("/any/folder/Upbeat Loop.m4a")};
    click(s.addMusicButton());
    ASSERT_EQ(chooser.opens.size(), 1u);
    EXPECT_EQ(chooser.opens[0].message,
              "Choose a song or loop. It plays under the recording and repeats to fit.");
    EXPECT_TRUE(s.musicRow()->isVisible());
    EXPECT_EQ(s.musicLabel()->text(), "Upbeat Loop");
    EXPECT_EQ(s.musicVolumeSlider()->valueText(), "25%");
    EXPECT_FALSE(s.addMusicButton()->isVisible());
    EXPECT_EQ(s.removeMusicButton()->toolTip(), "Remove the music");

    // Moves the volume off the 25% that new music starts with. Without this, a volume kept after
    // removal could not be told from one put back to the default.
    edit([](StudioSettings& p) { p.setMusicVolume(0.4); });
    EXPECT_EQ(s.musicVolumeSlider()->valueText(), "40%");
    click(s.removeMusicButton());
    // The path and the volume are separate settings: no music is an empty path, and removing it
    // leaves the 0.4 alone.
    EXPECT_EQ(model->settings().musicPath(), std::nullopt);
    EXPECT_DOUBLE_EQ(model->settings().musicVolume(), 0.4);
    EXPECT_TRUE(s.addMusicButton()->isVisible());
    EXPECT_FALSE(s.musicVolumeSlider()->isVisible());

    // A cancelled chooser changes nothing; the next file comes back at the kept volume.
    click(s.addMusicButton());
    EXPECT_FALSE(s.musicRow()->isVisible());
    // The answer set at the start served the first click alone, so the click before this one
    // counted as a cancel and a new answer is needed here.
    chooser.answers = {QStringLiteral("/m/Theme.mp3")};
    click(s.addMusicButton());
    EXPECT_EQ(s.musicLabel()->text(), "Theme");
    EXPECT_EQ(s.musicVolumeSlider()->valueText(), "40%");
}

TEST_F(StudioAudioSectionTest, ALongMusicNameIsShortenedInTheMiddle) {
    StudioSettings project;
    const QString name = QStringLiteral("Beginning of a very long song title that goes on and on "
                                        "and on until the very end");
    project.setMusicPath("/music/" + name + ".m4a");
    StudioAudioSection& s = show(project);
    // The window is 300 wide with margins of 18 on both sides, so the label has at most 264 pixels
    // and the name cannot fit.
    const QString shown = s.musicLabel()->text();
    EXPECT_LT(shown.size(), name.size());
    // U+2026 is the one-character ellipsis. With it in the middle, both ends of the name stay
    // readable, and the tooltip keeps the full text.
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith("Beginning")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith("end")) << shown.toStdString();
    EXPECT_EQ(s.musicLabel()->toolTip(), name);
    // Just the last suffix is dropped, and a dot in a folder name does not count:
    // "/a/b.c/Song.final.m4a" gives "Song.final".
    EXPECT_EQ(StudioAudioSection::musicName("/a/b.c/Song.final.m4a"), "Song.final");
}

TEST_F(StudioAudioSectionTest, CleanUpVoiceTurnsOnOnlyAfterItSucceeds) {
    for (const bool succeed : {true, false}) {
        SCOPED_TRACE(succeed ? "success" : "failure");
        // The list outlives a round, so it is emptied to let both rounds wait for, and later
        // count, exactly one clean-up.
        media.cleaned.clear();
        StudioAudioSection& s = show();
        flip();
        ASSERT_TRUE(cleanUpsStarted(1));
        // The click has asked for the clean-up, but the switch shows the stored setting, which
        // changes when the work succeeds.
        EXPECT_FALSE(s.cleanVoiceSwitch()->isChecked()) << "off while cleaning";
        EXPECT_FALSE(s.cleanVoiceSwitch()->isEnabled());
        EXPECT_TRUE(s.cleanVoiceSpinner()->isVisible());
        EXPECT_TRUE(s.volumeSlider()->isEnabled());
        EXPECT_TRUE(s.addMusicButton()->isEnabled());
        if (succeed)
            media.finishCleanUp();
        else
            media.failCleanUp("No sound to clean");
        ASSERT_TRUE(QTest::qWaitFor([&] { return !model->cleaningVoice(); }, 5000));
        EXPECT_EQ(s.cleanVoiceSwitch()->isChecked(), succeed);
        EXPECT_EQ(model->settings().cleanVoice(), succeed);
        EXPECT_TRUE(s.cleanVoiceSwitch()->isEnabled());
        EXPECT_FALSE(s.cleanVoiceSpinner()->isVisible());
        if (succeed) {
            // Off takes effect at once, without a clean-up.
            flip();
            EXPECT_FALSE(s.cleanVoiceSwitch()->isChecked());
            EXPECT_FALSE(model->settings().cleanVoice());
            EXPECT_FALSE(s.cleanVoiceSpinner()->isVisible());
            // Still the one clean-up from turning the switch on.
            EXPECT_EQ(media.cleaned.size(), 1u);
        }
        // The old section has to go before the next show(), which makes the new model first and
        // replaces the window after that.
        host.reset();
    }
}

} // namespace
