// The caption editor offscreen, driven with real clicks and keys: time labels and seeking,
// editing and removing cues, and that a long list only draws the rows in view.
#include "studio/window/CaptionEditor.h"
#include "StudioModelFixture.h"
#include "studio/window/CaptionCueList.h"
#include "studio/window/CaptionRowDelegate.h"

#include <QLineEdit>
#include <QListView>
#include <QSet>

namespace {

// Each cue lasts one second, and the list keeps the order given, sorted or not. The number prints
// in its shortest form, so a start of 4 reads "Cue at 4".
QList<CaptionCue> cuesAt(const QList<double>& starts) {
    QList<CaptionCue> cues;
    for (const double start : starts) {
        CaptionCue cue;
        cue.start = start;
        cue.end = start + 1;
        cue.text = QStringLiteral("Cue at %1").arg(start);
        cues.append(cue);
    }
    return cues;
}

// Adds a live editor window to the model fixture. Tests change the project either through clicks
// on the editor or through the model, then read the result from the other side.
class CaptionEditorTest : public StudioModelTest {
protected:
    // The model has to exist before the editor that takes it by reference. Waiting for exposure
    // matters because the click helpers rely on rows that have been laid out. The returned
    // reference lasts as long as the fixture's editor.
    CaptionEditor& show(const QList<CaptionCue>& cues, double duration = 40) {
        StudioSettings project;
        project.setCaptions(cues);
        make(project, duration);
        editor = std::make_unique<CaptionEditor>(*model);
        editor->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
        return *editor;
    }

    QRect rowRect(int row) { return editor->list()->visualRect(editor->cues()->index(row)); }
    // The area is in viewport coordinates, as visualRect returns them, so the click goes to the
    // viewport and not to the list widget around it.
    void clickIn(const QRect& area) {
        QTest::mouseClick(editor->list()->viewport(), Qt::LeftButton, {}, area.center());
    }

    // Being a member of the derived fixture, it is destroyed before the base's members, so the
    // editor goes before the model it refers to.
    std::unique_ptr<CaptionEditor> editor;
};

TEST_F(CaptionEditorTest, TimesAreWholeSecondsOfTheSource) {
    // Labels round to the nearest second: 0.4 drops to 0:00, while 59.6 rises to 60 and carries
    // into the minute.
    EXPECT_EQ(CaptionRowDelegate::timeText(75.4), "1:15");
    EXPECT_EQ(CaptionRowDelegate::timeText(0.4), "0:00");
    EXPECT_EQ(CaptionRowDelegate::timeText(59.6), "1:00");

    // A cut before a cue leaves its label alone: the label is the cue's source start.
    CaptionEditor& e = show(cuesAt({75.4, 0.4}), 100);
    EXPECT_EQ(e.size(), QSize(420, 440));
    // Closing the ten-second gap would show the cue at 65.4, so 75.4 below tells source time from
    // output time. Row 0 also holds the later cue, which shows that the list does not sort.
    edit([](StudioSettings& p) {
        ClipEdit cut;
        cut.start = 10;
        cut.end = 20;
        p.setClipEdits({cut});
    });
    EXPECT_DOUBLE_EQ(e.cues()->index(0).data(CaptionCueList::StartRole).toDouble(), 75.4);
}

TEST_F(CaptionEditorTest, TheTimeButtonSeeksWithinTheRecording) {
    // Seeks are clamped to the 40 s recording: 55 becomes 40 and -1 becomes 0. The starts are
    // deliberately out of order, and the loop needs row i to be case i.
    const struct {
        double start;
        double seek;
    } cases[] = {{12.5, 12.5}, {55, 40}, {-1, 0}, {0, 0}, {40, 40}};
    QList<double> starts;
    for (const auto& c : cases)
        starts << c.start;
    show(cuesAt(starts), 40);
    for (int row = 0; row < int(std::size(cases)); ++row) {
        clickIn(CaptionRowDelegate::timeRect(rowRect(row)));
        // One click must add exactly one seek. The assertion stops the test here because back() on
        // an empty list would be undefined.
        ASSERT_EQ(seeks.size(), size_t(row + 1)) << row;
        EXPECT_DOUBLE_EQ(seeks.back(), cases[row].seek) << cases[row].start;
    }
    // Without a seek callback nothing happens.
    model->setOnSeek({});
    editor->seekTo(0);
    EXPECT_EQ(seeks.size(), std::size(cases));
}

TEST_F(CaptionEditorTest, TypingEditsTheCueInPlaceAndAClearedTextKeepsItsCue) {
    CaptionEditor& e = show(cuesAt({1, 4, 7}));
    // Kept to show later that clearing the text leaves the same cue in place, not a new one at the
    // same index.
    const QUuid id = model->settings().captions()[1].id;
    clickIn(CaptionRowDelegate::fieldRect(rowRect(1)));
    QLineEdit* field = nullptr;
    // The line edit exists only once a row is being edited, as a child of the viewport, so the
    // test polls for up to two seconds after the click.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (field = e.list()->viewport()->findChild<QLineEdit*>()) != nullptr; }, 2000));
    EXPECT_EQ(field->text(), "Cue at 4");
    field->setFocus();
    // The caret goes to the end first so that the spaces are appended: 8 characters plus 2 puts it
    // at 10.
    QTest::keyClick(field, Qt::Key_End);
    QTest::keyClicks(field, "  ");
    // Every keystroke is in the project at once, untrimmed.
    EXPECT_EQ(model->settings().captions()[1].text, "Cue at 4  ");
    EXPECT_EQ(field->text(), "Cue at 4  ");
    EXPECT_EQ(field->cursorPosition(), 10) << "the echo keeps the caret";

    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    ASSERT_EQ(model->settings().captions().size(), 3);
    EXPECT_EQ(model->settings().captions()[1].id, id);
    EXPECT_EQ(model->settings().captions()[1].text, "");
    // Writes any pending save to disk now; the load below reads the file, so it proves that an
    // empty cue survives a round trip.
    model->flushSave();
    const StudioSettings saved = StudioSettings::load(source()).settings;
    ASSERT_EQ(saved.captions().size(), 3);
    EXPECT_EQ(saved.captions()[1].text, "");
}

TEST_F(CaptionEditorTest, RemovingKeepsTheOrderOfTheOthers) {
    show(cuesAt({1, 4, 7, 10}));
    const QList<CaptionCue> before = model->settings().captions();
    clickIn(CaptionRowDelegate::removeRect(rowRect(1)));
    QList<CaptionCue> expected = before;
    expected.removeAt(1);
    EXPECT_EQ(model->settings().captions(), expected);
    EXPECT_EQ(editor->cues()->rowCount(), 3);

    // Three cues are left. The last goes first, then index 0 twice, since the remaining cue moves
    // down to 0 after each removal.
    editor->remove(2);
    editor->remove(0);
    editor->remove(0);
    EXPECT_TRUE(model->settings().captions().isEmpty());
    EXPECT_EQ(editor->cues()->rowCount(), 0);
}

TEST_F(CaptionEditorTest, FollowsTheProjectLive) {
    CaptionEditor& e = show(cuesAt({1, 4}));
    edit([](StudioSettings& p) {
        QList<CaptionCue> cues = p.captions();
        cues[1].text = "Changed elsewhere";
        p.setCaptions(cues);
    });
    EXPECT_EQ(e.cues()->index(1).data().toString(), "Changed elsewhere");
    // A different number of cues must also reach the list, not just changed text in existing rows.
    edit([](StudioSettings& p) { p.setCaptions(cuesAt({2, 5, 8})); });
    EXPECT_EQ(e.cues()->rowCount(), 3);
}

// Counts the rows the list asks to be measured and drawn.
class CountingDelegate : public CaptionRowDelegate {
public:
    using CaptionRowDelegate::CaptionRowDelegate;
    // Mutable because the overridden paint and sizeHint are const. A set counts a row once however
    // often it is repainted, whereas the measured counter grows with every call.
    mutable QSet<int> drawn;
    mutable int measured = 0;
    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        drawn.insert(index.row());
        CaptionRowDelegate::paint(p, option, index);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        ++measured;
        return CaptionRowDelegate::sizeHint(option, index);
    }
};

TEST_F(CaptionEditorTest, FiveThousandCuesDrawOnlyAScreenful) {
    QList<double> starts;
    for (int i = 0; i < 5000; ++i)
        starts << i * 0.5;
    StudioSettings project;
    project.setCaptions(cuesAt(starts));
    make(project, 2500);
    CaptionEditor e(*model);
    CountingDelegate counting;
    // Installed before the window shows, so the first layout and paint are counted too.
    e.list()->setItemDelegate(&counting);
    e.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&e));
    e.grab();
    // Whole rows that fit, plus two for rows partly visible at the top and bottom. With a 10-pixel
    // pitch and a 95-pixel viewport, that allows 9 + 2 = 11.
    const int screenful = e.list()->viewport()->height() /
                              (CaptionRowDelegate::kFieldHeight + CaptionRowDelegate::kGap) +
                          2;
    EXPECT_FALSE(counting.drawn.isEmpty());
    EXPECT_LE(counting.drawn.size(), screenful);
    EXPECT_LE(counting.measured, 5) << "rows are one height; the list measures one";
    EXPECT_TRUE(e.findChildren<QLineEdit*>().isEmpty()) << "no widget per row";

    // Scrolled to the end, the last rows are drawn and still no more than a screenful.
    counting.drawn.clear();
    e.list()->scrollToBottom();
    e.grab();
    EXPECT_TRUE(counting.drawn.contains(4999));
    EXPECT_LE(counting.drawn.size(), screenful);
    // The view does not own its delegate, and the counting one, declared later, is destroyed
    // before the editor. Putting the editor's own delegate back avoids a dangling pointer.
    e.list()->setItemDelegate(e.delegate());
}

} // namespace
