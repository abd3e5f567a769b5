// The inspector's Captions section offscreen over a model with a stub transcriber: its two
// layouts and busy states, transcribing from each button, asking before edited cues are
// replaced, and its two editors as popovers at their buttons.
#include "studio/window/StudioCaptionsSection.h"
#include "StudioModelFixture.h"
#include "design/controls/AccentSwitchStyle.h"
#include "design/controls/PillSegmented.h"
#include "design/controls/ProgressSpinner.h"
#include "design/controls/SecondaryButtonStyle.h"
#include "studio/model/Captions.h"
#include "studio/window/CaptionEditor.h"
#include "studio/window/StudioPopover.h"
#include "studio/window/TranscriptEditor.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Drives the section by clicking its controls and by editing the project behind it, then checks
// that widgets and settings agree. A test calls show() with a project, presses a button that
// starts a transcription, waits for transcriptionsStarted(), ends it through media and waits for
// captioningEnds() before looking at the result. That order matters, because the work finishes
// through the event loop and not inside the click. The cues decide the layout, while the stored
// transcript decides whether the editor opens at once or after a transcription.
class StudioCaptionsSectionTest : public StudioModelTest {
protected:
    // The section in a window as wide as the inspector's content.
    StudioCaptionsSection& show(const StudioSettings& project) {
        make(project);
        host = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(host.get());
        layout->setContentsMargins(18, 18, 18, 18);
        section = new StudioCaptionsSection(*model, host.get());
        layout->addWidget(section);
        layout->addStretch(1);
        host->resize(300, 600);
        // Leaves room on the left of the window, where the caption editor opens beside its button
        // with content 420 wide.
        host->move(700, 100);
        host->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(host.get()));
        return *section;
    }

    static void click(QAbstractButton* button) {
        ASSERT_TRUE(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }

    // Runs the event loop until the model is idle and gives false after 5 seconds, so callers wrap
    // it in ASSERT_TRUE.
    bool captioningEnds() {
        return QTest::qWaitFor([this] { return !model->captioning(); }, 5000);
    }

    // Destroyed before the members of the base class, so the section does not outlive the
    // fixture's model.
    std::unique_ptr<QWidget> host;
    StudioCaptionsSection* section = nullptr;
};

// Builds cues from the words the way a transcription would, so "Hello" and "there." become the one
// cue "Hello there.". With transcript false the project has cues but not the words behind them, a
// state that several tests treat differently.
StudioSettings withCues(const QStringList& words, bool transcript = true) {
    StudioSettings s;
    const QList<Captions::Word> spoken = wordsOf(words);
    s.setCaptions(Captions::cues(spoken));
    if (transcript)
        s.setTranscript(spoken);
    return s;
}

TEST_F(StudioCaptionsSectionTest, LayoutsAndBusyStatesFollowCuesAndCaptioning) {
    const struct {
        bool cues;
        bool captioning;
    } rows[] = {{false, false}, {false, true}, {true, false}, {true, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "cues " << row.cues << " captioning " << row.captioning);
        StudioCaptionsSection& s =
            show(row.cues ? withCues({"Hello", "there."}) : StudioSettings());
        if (row.captioning) {
            // The list of started transcriptions is not emptied between rounds, so each round
            // waits for one more than it holds now.
            const size_t started = media.transcribed.size() + 1;
            // Called on the model directly, since the layout with cues has no visible Generate
            // button to press.
            model->generateCaptions(true);
            ASSERT_TRUE(transcriptionsStarted(started));
            EXPECT_TRUE(model->captioning());
        }
        // Captioning does not switch the layout; it changes what is enabled and, without cues, the
        // text and spinner of the button.
        EXPECT_EQ(s.showsCues(), row.cues);
        EXPECT_EQ(s.generateButton()->isVisible(), !row.cues);
        EXPECT_EQ(s.privacyNote()->isVisible(), !row.cues);
        EXPECT_EQ(s.showCaptionsSwitch()->isVisible(), row.cues);
        EXPECT_EQ(s.editTextButton()->isVisible(), row.cues);
        EXPECT_EQ(s.againButton()->isVisible(), row.cues);
        EXPECT_TRUE(s.transcriptButton()->isVisible());
        if (!row.cues) {
            EXPECT_EQ(s.generateButton()->text(),
                      row.captioning ? "Transcribing…" : "Generate Captions");
            EXPECT_EQ(s.generateButton()->isEnabled(), !row.captioning);
            EXPECT_EQ(s.generateSpinner()->isVisible(), row.captioning);
            EXPECT_EQ(s.privacyNote()->text(),
                      "Transcribed on this computer. Nothing is uploaded.");
        } else {
            EXPECT_EQ(s.againButton()->isEnabled(), !row.captioning);
            // Only what would start a transcription again is held back.
            EXPECT_TRUE(s.saveButton()->isEnabled());
            EXPECT_TRUE(s.stylePicker()->isEnabled());
            EXPECT_TRUE(s.editTextButton()->isEnabled());
            EXPECT_EQ(s.againButton()->toolTip(), "Transcribe again (replaces your edits)");
            EXPECT_EQ(s.saveButton()->toolTip(), "Save subtitles (.srt)");
        }
        // Held back during a transcription in both layouts, even when a transcript is already
        // stored.
        EXPECT_EQ(s.transcriptButton()->isEnabled(), !row.captioning);
        // The wording depends on the transcript rather than the cues. Here withCues() sets both
        // together; a later test has cues alone and gets the other text.
        EXPECT_EQ(s.transcriptButton()->text(),
                  row.cues ? "Edit by Transcript…" : "Transcribe to Edit by Text…");
        if (row.captioning) {
            // Ends the pending work with no words, so nothing is still running when the window and
            // its section are deleted.
            media.finishTranscription({});
            ASSERT_TRUE(captioningEnds());
        }
        // The section has to go before the next show(), which makes the new model before it
        // replaces the window.
        host.reset();
    }
}

TEST_F(StudioCaptionsSectionTest, PickersOfferTheirChoicesInOrderAndWriteTheProject) {
    StudioCaptionsSection& s = show(withCues({"Hello."}));
    // Each option is a value paired with its title, and the titles are compared in the order
    // shown.
    const auto titles = [](PillSegmented* picker) {
        QStringList out;
        for (const auto& option : picker->options())
            out << option.second;
        return out;
    };
    EXPECT_EQ(titles(s.stylePicker()), QStringList({"Box", "Bold", "Minimal"}));
    EXPECT_EQ(titles(s.sizePicker()), QStringList({"Small", "Medium", "Large"}));
    EXPECT_EQ(titles(s.positionPicker()), QStringList({"Bottom", "Top"}));
    EXPECT_EQ(s.stylePicker()->height(), 28);

    // Segments count from 0, so this is the second one, titled "Bold" and stored as
    // CaptionStyle::outline.
    QTest::mouseClick(s.stylePicker(), Qt::LeftButton, {},
                      s.stylePicker()->segmentRect(1).center().toPoint());
    EXPECT_EQ(model->settings().captionStyle(), CaptionStyle::outline);
    QTest::mouseClick(s.positionPicker(), Qt::LeftButton, {},
                      s.positionPicker()->segmentRect(1).center().toPoint());
    EXPECT_EQ(model->settings().captionPosition(), CaptionPosition::top);
    QTest::mouseClick(s.saveWithExportSwitch(), Qt::LeftButton, {},
                      s.saveWithExportSwitch()->trackRect().center().toPoint());
    EXPECT_TRUE(model->settings().saveSubtitles());
    // Captions are shown by default in this project, so a single click turns them off.
    QTest::mouseClick(s.showCaptionsSwitch(), Qt::LeftButton, {},
                      s.showCaptionsSwitch()->trackRect().center().toPoint());
    EXPECT_FALSE(model->settings().burnCaptions());
}

TEST_F(StudioCaptionsSectionTest, GeneratingSwitchesToTheCuesWithShowCaptionsOn) {
    StudioSettings project;
    // Starts with the captions hidden, so finding them shown at the end proves that generating
    // turned them on.
    project.setBurnCaptions(false);
    StudioCaptionsSection& s = show(project);
    EXPECT_EQ(s.transcriptButton()->text(), "Transcribe to Edit by Text…");
    click(s.generateButton());
    ASSERT_TRUE(transcriptionsStarted(1));
    media.finishTranscription(wordsOf({"Hello", "there."}));
    ASSERT_TRUE(captioningEnds());
    EXPECT_TRUE(s.showsCues());
    EXPECT_TRUE(s.showCaptionsSwitch()->isChecked());
    EXPECT_TRUE(model->settings().burnCaptions());
    EXPECT_EQ(s.transcriptButton()->text(), "Edit by Transcript…");
    EXPECT_EQ(s.transcriptEditor(), nullptr) << "Generate Captions opens no editor";
}

TEST_F(StudioCaptionsSectionTest, AFailedTranscriptionSaysSoAndOpensNoEditor) {
    StudioCaptionsSection& s = show({});
    // Without a stored transcript this button starts a transcription first, and the editor would
    // follow if words came back.
    click(s.transcriptButton());
    ASSERT_TRUE(transcriptionsStarted(1));
    EXPECT_FALSE(s.transcriptButton()->isEnabled());
    media.failTranscription("The recording has no sound");
    ASSERT_TRUE(captioningEnds());
    const std::optional<ShownHud> hud = lastHud();
    ASSERT_TRUE(hud);
    EXPECT_EQ(hud->title, "Couldn't transcribe");
    // An editor that opened late would be missed by checking at once, so the event loop gets a
    // moment before its absence is tested.
    pump(50);
    EXPECT_EQ(s.transcriptEditor(), nullptr);
    EXPECT_FALSE(s.showsCues());
    EXPECT_TRUE(s.transcriptButton()->isEnabled());

    // Nobody speaking: no editor either.
    click(s.transcriptButton());
    ASSERT_TRUE(transcriptionsStarted(2));
    // Ending with no words is a success for the transcriber, but it leaves nothing to edit.
    media.finishTranscription({});
    ASSERT_TRUE(captioningEnds());
    pump(50);
    EXPECT_EQ(s.transcriptEditor(), nullptr);
}

TEST_F(StudioCaptionsSectionTest, TranscriptButtonTranscribesWithoutBurningInThenOpensTheEditor) {
    // Cues without their transcript count as edited for Transcribe Again, yet this button starts
    // at once and replaces them without a question.
    StudioSettings project = withCues({"Old", "words."}, false);
    project.setBurnCaptions(false);
    StudioCaptionsSection& s = show(project);
    EXPECT_TRUE(s.showsCues());
    EXPECT_EQ(s.transcriptButton()->text(), "Transcribe to Edit by Text…");
    click(s.transcriptButton());
    ASSERT_TRUE(transcriptionsStarted(1));
    media.finishTranscription(wordsOf({"New", "words."}));
    ASSERT_TRUE(captioningEnds());
    EXPECT_FALSE(model->settings().burnCaptions()) << "Show captions keeps its value";
    EXPECT_EQ(model->settings().captions().first().text, "New words.");
    ASSERT_NE(s.transcriptEditor(), nullptr);
    EXPECT_TRUE(s.transcriptEditor()->isVisible());
    EXPECT_NE(qobject_cast<TranscriptEditor*>(s.transcriptEditor()->content()), nullptr);
    EXPECT_EQ(s.transcriptButton()->text(), "Edit by Transcript…");

    // Closing the popover clears its flag; pressing again opens it at once.
    s.transcriptEditor()->close();
    // The section drops its pointer a little after the popover closes, so the test waits instead
    // of checking directly.
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.transcriptEditor() == nullptr; }, 2000));
    click(s.transcriptButton());
    EXPECT_NE(s.transcriptEditor(), nullptr);
    // Still one transcription: the second press used the stored transcript.
    EXPECT_EQ(media.transcribed.size(), 1u);
}

TEST_F(StudioCaptionsSectionTest, TranscribingAgainAsksOnlyWhenTheCuesWereEdited) {
    StudioSettings project = withCues({"Hello", "there."});
    // Hidden at first, so that the later check on burnCaptions() shows a change and not the
    // starting value.
    project.setBurnCaptions(false);
    StudioCaptionsSection& s = show(project);
    EXPECT_FALSE(StudioCaptionsSection::cuesEdited(model->settings()));

    // Cues as the transcription made them: transcribed again at once.
    click(s.againButton());
    ASSERT_TRUE(transcriptionsStarted(1));
    EXPECT_EQ(s.againPrompt(), nullptr);
    media.finishTranscription(wordsOf({"Hello", "there."}));
    ASSERT_TRUE(captioningEnds());
    EXPECT_TRUE(model->settings().burnCaptions()) << "transcribing again shows captions";

    // A hand-edited text: the question comes first, and Cancel keeps the edit.
    edit([](StudioSettings& p) {
        // Changes a copy of the cues and stores it back. The transcript is left alone, so cues and
        // transcript no longer agree, which is what cuesEdited() reports.
        QList<CaptionCue> cues = p.captions();
        cues[0].text = "Hello there, friends.";
        p.setCaptions(cues);
        p.setBurnCaptions(false);
    });
    EXPECT_TRUE(StudioCaptionsSection::cuesEdited(model->settings()));
    click(s.againButton());
    // The prompt is there as soon as the click returns, so it must be opened without blocking; a
    // dialog that ran its own loop would hold the test inside click().
    ASSERT_NE(s.againPrompt(), nullptr);
    EXPECT_TRUE(s.againPrompt()->isVisible());
    pump(50);
    EXPECT_EQ(media.transcribed.size(), 1u);
    QAbstractButton* cancel = nullptr;
    QAbstractButton* replace = nullptr;
    // Sorts the buttons by text: "Cancel" goes to one pointer and anything else to the other,
    // whose text is then checked.
    for (QAbstractButton* b : s.againPrompt()->buttons())
        (b->text() == "Cancel" ? cancel : replace) = b;
    ASSERT_TRUE(cancel && replace);
    EXPECT_EQ(replace->text(), "Transcribe Again");
    cancel->click();
    pump(50);
    EXPECT_EQ(media.transcribed.size(), 1u);
    EXPECT_EQ(model->settings().captions().first().text, "Hello there, friends.");

    // Confirmed: the edit is replaced and the captions show again.
    click(s.againButton());
    ASSERT_NE(s.againPrompt(), nullptr);
    for (QAbstractButton* b : s.againPrompt()->buttons())
        if (b->text() == "Transcribe Again")
            b->click();
    // The second transcription in all. The first was the unasked one, and the cancelled prompt
    // added none.
    ASSERT_TRUE(transcriptionsStarted(2));
    media.finishTranscription(wordsOf({"Hello", "there."}));
    ASSERT_TRUE(captioningEnds());
    EXPECT_EQ(model->settings().captions().first().text, "Hello there.");
    EXPECT_TRUE(model->settings().burnCaptions());

    // Cues without the transcript they came from count as edited.
    StudioSettings legacy = withCues({"Hi."}, false);
    EXPECT_TRUE(StudioCaptionsSection::cuesEdited(legacy));
}

TEST_F(StudioCaptionsSectionTest, CaptionEditorIsAPopoverAtTheButtonAndGoesWithTheLastCue) {
    // One cue, so that removing it below leaves none and the editor has nothing more to show.
    StudioCaptionsSection& s = show(withCues({"Only."}));
    click(s.editTextButton());
    StudioPopover* popover = s.captionEditor();
    ASSERT_NE(popover, nullptr);
    EXPECT_TRUE(popover->isVisible());
    // Popup windows are closed by Qt when the user clicks outside them.
    EXPECT_TRUE(popover->windowFlags().testFlag(Qt::Popup));
    auto* editor = qobject_cast<CaptionEditor*>(popover->content());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->size(), QSize(420, 440));

    // Beside the button, its arrow on the button's leading edge.
    const QRect button(s.editTextButton()->mapToGlobal(QPoint(0, 0)), s.editTextButton()->size());
    // The whole popover lies to the left of the button, sharing at most the button's first column
    // of pixels.
    EXPECT_LE(popover->frameGeometry().right(), button.left());
    EXPECT_EQ(popover->arrowTip().x(), button.left());
    // One pixel of difference is allowed for rounding when a height is halved.
    EXPECT_NEAR(popover->arrowTip().y(), button.center().y(), 1);

    // Removing through the editor changes the model at once, and the section is back in its first
    // layout before the event loop runs again.
    editor->remove(0);
    EXPECT_TRUE(model->settings().captions().isEmpty());
    EXPECT_FALSE(s.showsCues());
    EXPECT_TRUE(s.generateButton()->isVisible());
    // The popover goes away through the event loop, unlike the layout change above, so it is
    // waited for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.captionEditor() == nullptr; }, 2000));
}

} // namespace
