// The recording setup bar: what the toggles mean once GIF or Studio is chosen, the defaults
// it remembers, its answers, where it is placed and what the bar shows.
#include "core/Defaults.h"
#include "design/KeyPanel.h"
#include "design/controls/PillSegmented.h"
#include "design/controls/PrimaryButtonStyle.h"
#include "design/controls/ToggleChip.h"
#include "design/controls/ToolButton.h"
#include "recording/core/RecPrefs.h"
#include "recording/session/RecordingSetupModel.h"
#include "recording/session/RecordingSetupPanel.h"
#include "recording/session/RecordingSetupView.h"

#include <QAbstractButton>
#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Toggle = RecordingSetupModel::Toggle;

// Gives each test its own in-memory defaults, so stored toggles never carry over between tests or
// reach real settings. The registered defaults are in place before a test body runs.
class RecordingSetupTest : public ::testing::Test {
protected:
    void SetUp() override { RecPrefs::registerDefaults(d); }

    std::unique_ptr<Defaults> defaults = Defaults::inMemory();
    // Bound to the object above, so it must stay declared after it: members are initialised in the
    // order of their declaration.
    Defaults& d = *defaults;
};

// Checks how the stored toggles and the chosen kind combine. GIF is decided first and cancels
// Studio, so Studio's own rule, which turns cursor and clicks off, applies to video only.
TEST_F(RecordingSetupTest, GifAndStudioDecideWhatTheToggleMean) {
    // Stored toggles: microphone, computer audio, camera, cursor, clicks, keystrokes, studio.
    const struct {
        const char* name;
        bool gif;
        bool stored[7];
        // Filled by position: GIF first, then the seven toggles in the order of the stored column.
        // The fourth row stores Studio as on, yet expects it off with cursor and clicks still on,
        // because GIF wins.
        RecordingChoices expected;
    } cases[] = {
        {"video keeps every toggle",
         false,
         {true, true, true, true, true, true, false},
         {false, true, true, true, true, true, true, false}},
        {"GIF drops sound and Studio",
         true,
         {true, true, true, true, true, true, true},
         {true, false, false, true, true, true, true, false}},
        {"Studio drops cursor and clicks",
         false,
         {true, false, true, true, true, true, true},
         {false, true, false, true, false, false, true, true}},
        {"GIF with Studio keeps cursor and clicks",
         true,
         {false, false, false, true, true, false, true},
         {true, false, false, false, true, true, false, false}},
        {"all off",
         false,
         {false, false, false, false, false, false, false},
         {false, false, false, false, false, false, false, false}},
    };
    // Must match the column order of the stored values, since the loop below pairs the two by
    // index.
    const Toggle order[] = {Toggle::microphone, Toggle::systemAudio, Toggle::camera, Toggle::cursor,
                            Toggle::clicks,     Toggle::keystrokes,  Toggle::studio};
    for (const auto& row : cases) {
        // The rows share one set of defaults, so all seven toggles are written each time, the
        // false ones too. Otherwise a value from the row before would leak in.
        for (int i = 0; i < 7; ++i)
            d.setBool(RecordingSetupModel::key(order[i]), row.stored[i]);
        const RecordingSetupModel model(row.gif, QSizeF(640, 480), d);
        EXPECT_EQ(model.choices(), row.expected) << row.name;
    }
}

TEST_F(RecordingSetupTest, WritesDefaultsOnChangeOnlyAndStartsFromTheAskedKind) {
    d.setBool("recFormatGIF", true);
    // The fractions show that sizes are cut, not rounded: 1280.9 reads as 1280, where rounding
    // would give 1281.
    RecordingSetupModel model(false, QSizeF(1280.9, 720.4), d);
    EXPECT_FALSE(model.gif()) << "the kind asked for wins over the stored switch";
    EXPECT_TRUE(model.value(Toggle::cursor)) << "registered default";
    EXPECT_FALSE(model.value(Toggle::notes)) << "unregistered, missing";
    EXPECT_EQ(model.sizeText(), QStringLiteral("1280 \u00D7 720"));
    // Starts at 1 because the test itself stored the GIF switch above. The cursor toggle reads as
    // on through its registered default, yet must not count as stored.
    for (int i = 1; i < 9; ++i)
        EXPECT_FALSE(d.contains(RecordingSetupModel::key(Toggle(i))))
            << "nothing written at creation";

    QList<bool> camera, notes;
    // Lists are used instead of flags so that a repeated or missing call shows up as well as a
    // wrong value.
    model.onCameraChange = [&](bool on) { camera << on; };
    model.onNotesChange = [&](bool on) { notes << on; };
    model.set(Toggle::camera, true);
    model.set(Toggle::camera, true); // no change: no call
    model.set(Toggle::notes, true);
    model.set(Toggle::notes, false);
    model.set(Toggle::gif, true);
    EXPECT_EQ(camera, QList<bool>{true});
    EXPECT_EQ(notes, (QList<bool>{true, false}));
    EXPECT_TRUE(d.contains("recCamera"));
    EXPECT_TRUE(d.boolValue("recCamera"));
    EXPECT_TRUE(d.contains("recSpeakerNotes"));
    // Turning a toggle off stores false and does not remove the key, so the choice outlives the
    // bar.
    EXPECT_FALSE(d.boolValue("recSpeakerNotes"));
    EXPECT_TRUE(d.boolValue("recFormatGIF"));
    // A toggle nobody touched stays unwritten even after others were changed.
    EXPECT_FALSE(d.contains("recMicrophone"));

    // The next bar opens with the same toggles but the kind it is asked for.
    const RecordingSetupModel next(false, QSizeF(10, 10), d);
    EXPECT_TRUE(next.value(Toggle::camera));
    // The stored switch is now on, put there by the model itself, and the kind asked for still
    // decides.
    EXPECT_FALSE(next.gif());
}

// A bar gives exactly one answer, either choices or none, and whatever follows must not alter it.
TEST_F(RecordingSetupTest, OnlyTheFirstAnswerCounts) {
    const QRectF region(100, 100, 400, 300);
    {
        RecordingSetupPanel bar(region, nullptr, false, d);
        auto answer = bar.run();
        EXPECT_TRUE(bar.panel()->isVisible());
        QTest::keyClick(bar.panel(), Qt::Key_Return);
        // The choices are taken at the moment of the answer. If they were read when the future is
        // looked at, Studio would show up in them.
        bar.model()->set(Toggle::studio, true); // after the answer: not in the choices
        QTest::keyClick(bar.panel(), Qt::Key_Escape);
        QTest::keyClick(bar.panel(), Qt::Key_Return);
        ASSERT_TRUE(answer.isFinished());
        // Esc and a second Return came after the answer. A count of one shows that neither added
        // another result.
        ASSERT_EQ(answer.resultCount(), 1);
        ASSERT_TRUE(answer.result().has_value());
        EXPECT_FALSE(answer.result()->studio);
        EXPECT_FALSE(bar.panel()->isVisible());
    }
    const struct {
        const char* name;
        std::function<void(RecordingSetupPanel&)> answer;
        // Tells whether the answer carries choices (start recording) or is empty (cancelled).
        bool started;
    } cases[] = {
        {"Esc", [](RecordingSetupPanel& b) { QTest::keyClick(b.panel(), Qt::Key_Escape); }, false},
        {"close button", [](RecordingSetupPanel& b) { b.view()->cancelButton()->click(); }, false},
        {"keypad Enter",
         [](RecordingSetupPanel& b) {
             // Qt reports the keypad's Enter as a different key from Return, so it needs a row of
             // its own.
             QTest::keyClick(b.panel(), Qt::Key_Enter, Qt::KeypadModifier);
         },
         true},
        {"Record button", [](RecordingSetupPanel& b) { b.view()->recordButton()->click(); }, true},
        {"other keys do nothing, then Esc",
         [](RecordingSetupPanel& b) {
             // If either key started a recording, the Esc that follows would come too late to
             // cancel it and the row would fail.
             QTest::keyClick(b.panel(), Qt::Key_A);
             QTest::keyClick(b.panel(), Qt::Key_Space);
             QTest::keyClick(b.panel(), Qt::Key_Escape);
         },
         false},
    };
    for (const auto& row : cases) {
        RecordingSetupPanel bar(region, nullptr, true, d);
        auto answer = bar.run();
        // Clicking the chip stores the toggle at once, before any answer, so the change is kept
        // even when the bar is then cancelled.
        bar.view()->chip(int(Toggle::keystrokes))->click();
        row.answer(bar);
        ASSERT_TRUE(answer.isFinished()) << row.name;
        EXPECT_EQ(answer.result().has_value(), row.started) << row.name;
        if (row.started)
            EXPECT_TRUE(answer.result()->gif) << row.name;
        EXPECT_TRUE(d.contains("recKeystrokes")) << row.name << ": kept";
        // Removed so that the next row has to store the key itself. A leftover would make its
        // check pass for nothing.
        d.remove("recKeystrokes");
    }
    // A bar that goes away unanswered ends its wait with no choices.
    QFuture<std::optional<RecordingChoices>> orphan;
    {
        RecordingSetupPanel bar(region, nullptr, false, d);
        // The future outlives the bar, whose destruction has to finish it. Otherwise whoever waits
        // for the answer would wait for ever.
        orphan = bar.run();
    }
    // Has to come before result(), which would block the test on a future that never finishes.
    ASSERT_TRUE(orphan.isFinished());
    EXPECT_FALSE(orphan.result().has_value());
}

TEST_F(RecordingSetupTest, PlacesTheBarUnderTheRegionWithinTheScreen) {
    // Sizes include the bar's 18-point transparent margin. Visible frames are top-left based.
    const QRectF screen(0, 0, 1440, 875);
    const struct {
        const char* name;
        // The whole panel counts, margin included: the 14, 24 and 8 point distances below are
        // measured to its outer edge.
        QSizeF bar;
        QRectF region;
        QRectF visible;
        // The fit below is decided to the point. A region ending at 759 puts the bar at 773, and
        // its bottom at 867 is 8 above the screen's 875. Ending at 760 it would need 868, so the
        // bar moves inside: 760 - 24 - 94 = 642.
        QPointF expected;
    } cases[] = {
        {"centred, 14 below", {600, 94}, {400, 100, 400, 300}, screen, {300, 414}},
        {"room just enough below", {600, 94}, {400, 100, 400, 659}, screen, {300, 773}},
        {"no room below: inside, 24 above the bottom",
         {600, 94},
         {400, 100, 400, 660},
         screen,
         {300, 642}},
        {"far left keeps 8", {600, 94}, {0, 100, 200, 200}, screen, {8, 314}},
        {"far right keeps 8", {600, 94}, {1300, 100, 140, 200}, screen, {832, 314}},
        {"narrow screen: the right margin wins",
         {600, 94},
         {0, 0, 500, 200},
         QRectF(0, 0, 500, 875),
         {-108, 214}},
        {"second screen",
         {600, 94},
         {1600, 100, 400, 300},
         QRectF(1440, 0, 1920, 1080),
         {1500, 414}},
    };
    // Across, the bar is centred and then held 8 from the left and after that 8 from the right, so
    // the right side wins when both cannot hold. On the 500-point screen centring gives -50, the
    // left limit 8 and the right limit 500 - 600 - 8 = -108.
    for (const auto& row : cases)
        EXPECT_EQ(RecordingSetupPanel::origin(row.bar, row.region, row.visible), row.expected)
            << row.name;
}

TEST_F(RecordingSetupTest, TheBarShowsWhatIsChosen) {
    // Both are stored as on, so the dimmed controls below are due to GIF and not to the stored
    // values.
    d.setBool("recMicrophone", true);
    d.setBool("recStudio", true);
    RecordingSetupPanel bar(QRectF(100, 100, 640, 360), nullptr, true, d);
    RecordingSetupView* view = bar.view();
    ToggleChip* mic = view->chip(int(Toggle::microphone));
    ToggleChip* sound = view->chip(int(Toggle::systemAudio));
    EXPECT_FALSE(mic->isEnabled());
    EXPECT_EQ(mic->displayedSymbol(), "mic.slash") << "dimmed chips show the off symbol";
    EXPECT_FALSE(sound->isEnabled());
    EXPECT_FALSE(view->studioButton()->isEnabled());
    EXPECT_EQ(view->recordButton()->text(), "Record GIF");
    EXPECT_EQ(view->formatPicker()->selection(), QVariant(true));
    EXPECT_FALSE(view->sizeButton()->isEnabled()) << "an area: plain size text";
    // Saves a picture for looking at by eye when the variable is set. No check depends on it.
    if (qEnvironmentVariableIsSet("DUMP"))
        view->grab().save("/tmp/setup_bar_gif.png");

    // Video again: the chips wake, the bar stays centred under the region.
    const int centre = bar.panel()->geometry().center().x();
    view->formatPicker()->setSelection(false);
    // Sent by hand so that the view hears of the new selection as it would after a click by the
    // user.
    Q_EMIT view->formatPicker()->selectionChanged(false);
    EXPECT_TRUE(mic->isEnabled());
    EXPECT_EQ(mic->displayedSymbol(), "mic.fill");
    EXPECT_TRUE(view->studioButton()->isEnabled());
    EXPECT_EQ(view->recordButton()->text(), "Record");
    // One pixel of slack, since the centre of a whole-pixel rectangle is rounded when the width is
    // odd.
    EXPECT_NEAR(bar.panel()->geometry().center().x(), centre, 1);
    EXPECT_FALSE(d.boolValue("recFormatGIF"));

    // A picked window: the size opens a menu of presets that call onResize.
    QList<QSizeF> asked;
    // The model only passes the wanted size on. Nothing is resized here, so the region changes
    // only with the move below.
    bar.model()->onResize = [&](QSizeF size) { asked << size; };
    bar.model()->setCanResize(true);
    EXPECT_TRUE(view->sizeButton()->isEnabled());
    QStringList titles;
    for (QAction* action : view->sizeMenu()->actions())
        titles << action->text();
    EXPECT_EQ(titles, (QStringList{"Resize the window to", "1280 \u00D7 720", "1440 \u00D7 900",
                                   "1600 \u00D7 900", "1920 \u00D7 1080", "1080 \u00D7 1080",
                                   "1080 \u00D7 1350"}));
    // Index 0 is the heading, so index 4 is the fourth preset, 1920 by 1080.
    view->sizeMenu()->actions().at(4)->trigger();
    EXPECT_EQ(asked, QList<QSizeF>{QSizeF(1920, 1080)});

    // After the resize the size text follows and the bar recentres under the new region.
    const QRectF resized(50, 60, 1280, 720);
    // One call has to update both the size text in the model and the place of the panel.
    bar.move(resized);
    EXPECT_EQ(bar.model()->sizeText(), QStringLiteral("1280 \u00D7 720"));
    const QRectF visible = QGuiApplication::primaryScreen()->availableGeometry();
    // Uses the panel's size after the move, because the new size text may have changed its width.
    EXPECT_EQ(QPointF(bar.panel()->pos()),
              RecordingSetupPanel::origin(bar.panel()->size(), resized, visible));
    if (qEnvironmentVariableIsSet("DUMP"))
        view->grab().save("/tmp/setup_bar_video.png");
}

} // namespace
