// The transcript editor offscreen, driven with real clicks and keys: selecting words, cutting
// and restoring them, seeking, the word at the playhead, and how the words are drawn.
#include "studio/window/TranscriptEditor.h"
#include "StudioModelFixture.h"
#include "design/DS.h"
#include "design/controls/SecondaryButtonStyle.h"
#include "studio/window/TranscriptWordFlow.h"

#include <QDir>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace {

class TranscriptEditorTest : public StudioModelTest {
protected:
    // An editor on a project whose transcript is `texts` (word i from 1 + 0.4 i to + 0.3 s).
    TranscriptEditor& show(const QStringList& texts, double duration = 10) {
        StudioSettings project;
        project.setTranscript(wordsOf(texts));
        make(project, duration);
        editor = std::make_unique<TranscriptEditor>(*model);
        editor->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
        editor->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(editor.get()));
        return *editor;
    }

    TranscriptWordFlow& flow() { return *editor->words(); }

    void click(int word, Qt::KeyboardModifiers modifiers = {}) {
        const QRectF box = flow().wordRect(word);
        ASSERT_FALSE(box.isEmpty()) << word;
        QTest::mouseClick(&flow(), Qt::LeftButton, modifiers, box.center().toPoint());
    }

    // What the words look like now.
    QImage picture() { return flow().grab().toImage(); }

    std::unique_ptr<TranscriptEditor> editor;
};

const QStringList kWords{"So", "today", "we", "will", "look", "at", "the", "new", "editor"};

TEST_F(TranscriptEditorTest, ClickShiftClickAndBackspaceCutTheStretch) {
    TranscriptEditor& e = show(kWords);
    EXPECT_EQ(e.size(), QSize(460, 460));
    EXPECT_FALSE(e.cutButton()->isEnabled());
    EXPECT_FALSE(e.restoreButton()->isEnabled());

    click(3);
    ASSERT_EQ(seeks.size(), 1u);
    EXPECT_DOUBLE_EQ(seeks.back(), 1 + 0.4 * 3);
    click(5, Qt::ShiftModifier);
    EXPECT_EQ(seeks.size(), 1u) << "a Shift-click only extends";
    EXPECT_EQ(flow().selection(), std::pair(3, 5));
    EXPECT_TRUE(e.cutButton()->isEnabled());

    QTest::keyClick(&flow(), Qt::Key_Backspace);
    ASSERT_EQ(model->settings().clipEdits().size(), 1);
    const ClipEdit cut = model->settings().clipEdits().first();
    EXPECT_EQ(cut.kind, ClipEdit::Kind::cut);
    EXPECT_NEAR(cut.start, 1 + 0.4 * 3 - 0.05, 1e-9);
    EXPECT_NEAR(cut.end, 1 + 0.4 * 5 + 0.3 + 0.05, 1e-9);
    EXPECT_FALSE(flow().selection());
    EXPECT_FALSE(e.cutButton()->isEnabled());
    for (int i = 0; i < kWords.size(); ++i) {
        const ClipEdit& c = model->settings().clipEdits().first();
        const double middle = 1 + 0.4 * i + 0.15;
        EXPECT_EQ(model->isCut(middle), i >= 3 && i <= 5) << i;
        EXPECT_EQ(c.start <= middle && middle <= c.end, i >= 3 && i <= 5);
    }

    // Struck-through words are drawn with the record colour across them.
    const QImage shown = picture();
    const auto hasRecordRed = [&](int word) {
        const QRect box = flow().wordRect(word).toAlignedRect();
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x) {
                const QColor c = shown.pixelColor(x, y);
                if (c.red() > 200 && c.green() < 110 && c.blue() < 110)
                    return true;
            }
        return false;
    };
    EXPECT_TRUE(hasRecordRed(4));
    EXPECT_FALSE(hasRecordRed(1));

    // The editor's picture with a cut, a selection and the word at the playhead; kept in
    // STUDIO_SHOTS when set.
    click(0);
    click(1, Qt::ShiftModifier);
    model->setCurrentTime(1 + 0.4 * 7 + 0.1);
    if (const QString keep = qEnvironmentVariable("STUDIO_SHOTS"); !keep.isEmpty()) {
        QDir().mkpath(keep);
        e.grab().save(keep + "/transcript-editor.png");
    }

    // Restore gives the words back and keeps the selection.
    click(3);
    click(5, Qt::ShiftModifier);
    e.restoreButton()->click();
    EXPECT_TRUE(model->settings().clipEdits().isEmpty());
    EXPECT_EQ(flow().selection(), std::pair(3, 5));
}

TEST_F(TranscriptEditorTest, ShiftClickBackwardsAndWithoutAnAnchor) {
    TranscriptEditor& e = show(kWords);
    // Without an anchor a Shift-click is a plain click: it selects and seeks.
    click(6, Qt::ShiftModifier);
    ASSERT_EQ(seeks.size(), 1u);
    EXPECT_DOUBLE_EQ(seeks.back(), 1 + 0.4 * 6);
    EXPECT_EQ(flow().selection(), std::pair(6, 6));
    // Backwards from the anchor: the range still runs from the earlier word.
    click(2, Qt::ShiftModifier);
    EXPECT_EQ(flow().selection(), std::pair(2, 6));
    e.cutButton()->click();
    ASSERT_EQ(model->settings().clipEdits().size(), 1);
    EXPECT_NEAR(model->settings().clipEdits().first().start, 1 + 0.8 - 0.05, 1e-9);
    EXPECT_NEAR(model->settings().clipEdits().first().end, 1 + 2.4 + 0.3 + 0.05, 1e-9);
}

TEST_F(TranscriptEditorTest, AWordPastTheEndSeeksToTheEnd) {
    show(kWords, 3.0); // the last words start after 3 s
    click(7);
    ASSERT_EQ(seeks.size(), 1u);
    EXPECT_DOUBLE_EQ(seeks.back(), 3.0);
}

TEST_F(TranscriptEditorTest, TheWordAtThePlayheadRunsFromItsStartUpToItsEnd) {
    show(kWords);
    const std::vector<std::pair<double, int>> cases{
        {1.0, 0},        // exactly at the first word's start
        {1.2999, 0},     // inside it
        {1.3, -1},       // exactly at its end: the gap
        {1.4, 1},        // the next word's start
        {0.5, -1},       // before any word
        {1 + 0.4 * 8, 8} // the last word
    };
    for (const auto& [t, word] : cases) {
        model->setCurrentTime(t);
        EXPECT_EQ(flow().currentWord(), word) << t;
    }
    // The current word is drawn bold and white with the accent line under it.
    model->setCurrentTime(1.4);
    const QImage shown = flow().grab().toImage();
    const QRect box = flow().wordRect(1).toAlignedRect();
    int accent = 0;
    for (int x = box.left() + 1; x < box.right(); ++x) {
        const QColor c = shown.pixelColor(x, box.bottom());
        if (std::abs(c.red() - DS::accent.red()) < 40 &&
            std::abs(c.blue() - DS::accent.blue()) < 40 && c.green() < 170)
            ++accent;
    }
    EXPECT_GT(accent, box.width() / 2);
}

TEST_F(TranscriptEditorTest, AnEmptyTranscriptLeavesTheEditsWorking) {
    TranscriptEditor& e = show({});
    EXPECT_EQ(flow().wordAt(QPointF(10, 10)), -1);
    EXPECT_FALSE(e.cutButton()->isEnabled());
    EXPECT_FALSE(e.restoreButton()->isEnabled());
    QTest::keyClick(&e, Qt::Key_Backspace);
    EXPECT_TRUE(model->settings().clipEdits().isEmpty());
    EXPECT_TRUE(e.removePausesButton()->isEnabled());
    EXPECT_TRUE(e.removeFillersButton()->isEnabled());
    // Remove Filler Words without a transcript asks for one.
    e.removeFillersButton()->click();
    EXPECT_TRUE(transcriptionsStarted(1));
}

TEST_F(TranscriptEditorTest, WordsWrapInsideTheScrollViewAndFollowTheTranscript) {
    QStringList many;
    for (int i = 0; i < 600; ++i)
        many << QStringLiteral("word%1").arg(i);
    TranscriptEditor& e = show(many, 1000);
    const int width = e.scrollArea()->viewport()->width();
    // Every word lies within the width, 3 points from its neighbour on its row.
    for (int i = 0; i < many.size(); ++i) {
        const QRectF box = flow().wordRect(i);
        EXPECT_LE(box.right(), width + 0.5) << i;
        if (i > 0 && flow().wordRect(i - 1).top() == box.top())
            EXPECT_NEAR(box.left() - flow().wordRect(i - 1).right(), 3, 0.01);
    }
    EXPECT_GT(flow().height(), e.scrollArea()->viewport()->height());
    EXPECT_TRUE(e.scrollArea()->verticalScrollBar()->isVisible());

    // A transcript that arrives while the editor is open is shown.
    edit([](StudioSettings& s) { s.setTranscript(wordsOf({"fresh", "words"})); });
    EXPECT_EQ(flow().wordRect(2), QRectF());
    EXPECT_FALSE(flow().wordRect(1).isEmpty());
}

} // namespace
