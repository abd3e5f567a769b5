// The "Ask About Screenshot" window on the canned local model server: opening it (or being
// told the model is unavailable), the suggested questions, answers and failed answers, one
// question at a time, closing with a question pending, and windows kept apart.
#include "core/Defaults.h"
#include "core/settings/IntelligencePrefs.h"
#include "design/AppActivation.h"
#include "design/WindowKeeper.h"
#include "intelligence/AIService.h"
#include "intelligence/AskModel.h"
#include "intelligence/AskView.h"
#include "intelligence/AskWindowController.h"
#include "intelligence/FakeModelServer.h"
#include "intelligence/IntelligenceActions.h"
#include "platform/ai/LanguageModel.h"
#include "platform/ocr/BarcodeReader.h"
#include "platform/ocr/TextEngine.h"
#include "support/RecognitionFixtures.h"
#include "support/TestLogLines.h"

#include <QAbstractButton>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// GoogleTest builds a fresh fixture for each test, so settings, windows and the model client never
// carry over from one test to the next through these members. A test that needs a model calls
// useServer() before openThroughCommand().
class AskWindowTest : public ::testing::Test {
protected:
    // Runs before the fixture's members are destroyed, so windows a test left open are closed
    // while the keeper, client and engines they were opened with still exist.
    void TearDown() override {
        // A copy: each close takes its window out of the list.
        const QList<AskWindowController*> open = keeper.all<AskWindowController>();
        for (AskWindowController* c : open)
            c->view().close();
    }

    // Starts the canned server and makes it the configured, checked model.
    void useServer(const FakeModelServer& server) {
        // A failed ASSERT returns from the function it stands in, which is why this helper is void
        // and why the tests still check the window pointer they get afterwards.
        ASSERT_TRUE(server.started());
        settings->setString(IntelligencePrefs::modelServer.key(), server.address());
        // Waits for the check to finish and to succeed, so the test starts with a model known to
        // answer. The wait keeps the event loop running, which the network reply needs.
        QFuture<bool> available = tools().ai.checkAvailability();
        ASSERT_TRUE(QTest::qWaitFor([&] { return available.isFinished(); }, 15000));
        ASSERT_TRUE(available.result());
    }

    // The 900 × 160 pixels at scale 2 make a page of 450 × 80 points. The "12 seats" drawn here is
    // what tests later look for in the prompt and in the recognised text.
    static ScreenImage planPicture() {
        QImage picture = RecognitionFixtures::canvas({900, 160});
        RecognitionFixtures::drawText(picture, {"Plan: Team (12 seats)"}, {30, 50}, 44);
        return ScreenImage{picture, 2};
    }

    // Opens a window through the command, as the editor and the library do.
    AskWindowController* openThroughCommand(const ScreenImage& image) {
        // The command opens its window asynchronously and hands nothing back here, so a growing
        // list is the sign that it opened. On a timeout the result is null.
        const qsizetype before = keeper.all<AskWindowController>().size();
        tools().ask(image, keeper);
        if (!QTest::qWaitFor([&] { return keeper.all<AskWindowController>().size() > before; },
                             15000))
            return nullptr;
        // Relies on the keeper listing the newest window last, which matters as soon as a test
        // opens two.
        return keeper.all<AskWindowController>().last();
    }

    // Tells only that no question is pending. A failed answer ends the wait as well, so callers
    // look at the turn's text afterwards.
    static bool waitForAnswer(AskWindowController* c) {
        return QTest::qWaitFor([c] { return !c->model().busy(); }, 30000);
    }

    // Replaces whatever the field held, then sends Return straight to it. The key is handled
    // before this returns, so the caller can check the turns at once.
    static void typeAndReturn(AskWindowController* c, const QString& text) {
        c->view().field()->setText(text);
        QTest::keyClick(c->view().field(), Qt::Key_Return);
    }

    // The model client, the defaults naming its server and the text engines: the test's own.
    IntelligenceActions::Tools tools() {
        // The inner braces pair the client with the defaults that name its server. Tools are built
        // anew on each call but from the same members, so a changed setting is seen by windows
        // already open.
        return IntelligenceActions::Tools{{*client, *settings}, *text, *codes};
    }

    // Declared first and so destroyed last, after the keeper and the client.
    const std::unique_ptr<Defaults> settings = Defaults::inMemory();
    // The test's own keeper of the Ask windows.
    WindowKeeper keeper;
    const std::unique_ptr<LanguageModel> client = LanguageModel::create();
    const std::unique_ptr<TextEngine> text = TextEngine::create();
    const std::unique_ptr<BarcodeReader> codes = BarcodeReader::create();
};

TEST_F(AskWindowTest, WithoutTheModelNoWindowOpens) {
    // Remembers where the log ends now, so that only messages written by this test count.
    const qsizetype logStart = TestLogLines::read().size();
    tools().ask(planPicture(), keeper);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return TestLogLines::hudTitles(logStart).contains("On-device AI unavailable"); },
        15000));
    // Lets the event loop run a little longer, so a window opened just after the message would
    // still be noticed.
    QTest::qWait(50);
    EXPECT_TRUE(keeper.all<AskWindowController>().isEmpty());
}

TEST_F(AskWindowTest, ASuggestedQuestionIsAnsweredFromThePicturesText) {
    FakeModelServer server;
    useServer(server);
    // Counts are compared with a starting value, not with fixed numbers, so windows counted
    // earlier don't matter.
    const int windowsBefore = AppActivation::count();
    AskWindowController* c = openThroughCommand(planPicture());
    ASSERT_NE(c, nullptr);
    AskView& view = c->view();
    EXPECT_EQ(view.windowTitle(), "Ask About Screenshot");
    EXPECT_TRUE(view.isVisible());
    EXPECT_EQ(AppActivation::count(), windowsBefore + 1);

    // Before the first question: the note and the four suggestions.
    EXPECT_TRUE(view.noteShown());
    EXPECT_EQ(view.noteText(), "Answers use the text in the screenshot, on this computer.");
    QStringList titles;
    for (QAbstractButton* b : view.suggestionButtons())
        titles << b->text();
    EXPECT_EQ(titles, QStringList({"What is this?", "Summarize the key information",
                                   "Are there any errors shown?", "What should I click next?"}));

    // No event loop runs between this click and the checks below, so the turn must appear at once,
    // with nullopt standing for an answer still to come.
    view.suggestionButtons()[1]->click();
    ASSERT_EQ(c->model().turns().size(), 1);
    EXPECT_EQ(c->model().turns()[0].question, "Summarize the key information");
    EXPECT_EQ(c->model().turns()[0].answer, std::nullopt);
    EXPECT_TRUE(c->model().busy());
    EXPECT_FALSE(view.noteShown());
    EXPECT_FALSE(view.sendButton()->isEnabled());
    // Only sending is blocked: the next question can be typed while this one is pending.
    EXPECT_TRUE(view.field()->isEnabled());

    // One question at a time: Return and the other suggestions add nothing meanwhile.
    typeAndReturn(c, "How many seats?");
    view.suggestionButtons()[0]->click();
    EXPECT_EQ(c->model().turns().size(), 1);
    // A refused Return leaves the typed text in place. The field empties only when its question is
    // accepted.
    EXPECT_EQ(view.field()->text(), "How many seats?");

    ASSERT_TRUE(waitForAnswer(c));
    EXPECT_EQ(c->model().turns()[0].answer, std::optional<QString>("The plan has 12 seats."));
    EXPECT_TRUE(view.sendButton()->isEnabled());

    // The model got the question after the text recognised in the picture.
    const QJsonObject sent = QJsonDocument::fromJson(server.log().trimmed()).object();
    // Just one question has gone out and the availability check is not logged, so the whole log
    // parses as one object. Message 0 holds the instructions, message 1 the prompt.
    const QString prompt = sent["messages"][1]["content"].toString();
    EXPECT_TRUE(prompt.contains("12 seats")) << prompt.toStdString();
    EXPECT_TRUE(prompt.endsWith("\nQuestion: Summarize the key information"));

    // Now the field's question goes out, trimmed, and the field empties.
    typeAndReturn(c, "  How many seats?\n");
    ASSERT_EQ(c->model().turns().size(), 2);
    EXPECT_EQ(c->model().turns()[1].question, "How many seats?");
    EXPECT_EQ(view.field()->text(), "");
    ASSERT_TRUE(waitForAnswer(c));
    EXPECT_EQ(c->model().turns()[1].answer, std::optional<QString>("The plan has 12 seats."));
}

TEST_F(AskWindowTest, BlankQuestionsDoNothing) {
    FakeModelServer server;
    useServer(server);
    AskWindowController* c = openThroughCommand(planPicture());
    ASSERT_NE(c, nullptr);
    AskView& view = c->view();
    EXPECT_FALSE(view.sendButton()->isEnabled()); // empty field
    view.field()->setText("  \t ");
    ASSERT_TRUE(view.sendButton()->isEnabled()); // spaces enable the button…
    view.sendButton()->click();                  // …which then does nothing
    QTest::keyClick(view.field(), Qt::Key_Return);
    EXPECT_TRUE(c->model().turns().isEmpty());
    // Nothing was sent, so the blanks stay in the field just as they were typed.
    EXPECT_EQ(view.field()->text(), "  \t ");
    EXPECT_TRUE(view.noteShown());
}

TEST_F(AskWindowTest, CtrlWClosesTheWindow) {
    FakeModelServer server;
    useServer(server);
    AskWindowController* c = openThroughCommand(planPicture());
    ASSERT_NE(c, nullptr);
    // Qt matches window shortcuts only in the active window, so the key press has to wait for
    // activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&c->view()));
    QTest::keyClick(c->view().field(), Qt::Key_W, Qt::ControlModifier);
    // Compares the pointer without following it, so this holds even if closing has already deleted
    // the controller.
    EXPECT_FALSE(keeper.all<AskWindowController>().contains(c));
}

TEST_F(AskWindowTest, AFailedAnswerSaysWhyAndTheWindowStaysUsable) {
    FakeModelServer server;
    useServer(server);
    AskWindowController* c = openThroughCommand(planPicture());
    ASSERT_NE(c, nullptr);
    // The model goes away after the window opened.
    settings->remove(IntelligencePrefs::modelServer.key());
    c->view().suggestionButtons()[0]->click();
    ASSERT_TRUE(waitForAnswer(c));
    // A failure is stored as the turn's answer, with the reason after a fixed prefix, so the
    // conversation shows it like any other reply.
    EXPECT_EQ(c->model().turns()[0].answer,
              std::optional<QString>("Couldn't answer: No on-device model is set up"));
    EXPECT_FALSE(c->view().noteShown());

    // Setting the address again is enough: the next question goes through without a new
    // availability check or a new window.
    settings->setString(IntelligencePrefs::modelServer.key(), server.address());
    typeAndReturn(c, "How many seats?");
    ASSERT_TRUE(waitForAnswer(c));
    EXPECT_EQ(c->model().turns()[1].answer, std::optional<QString>("The plan has 12 seats."));
}

TEST_F(AskWindowTest, ClosingWithAQuestionPendingLetsTheControllerGoAfterwards) {
    FakeModelServer server;
    useServer(server);
    AskWindowController* c = openThroughCommand(planPicture());
    ASSERT_NE(c, nullptr);
    const int windows = AppActivation::count();
    // Becomes null when the controller is destroyed, which makes the deletion visible without
    // touching freed memory.
    QPointer<AskWindowController> alive(c);
    typeAndReturn(c, "How many seats?");
    ASSERT_TRUE(c->model().busy());
    c->view().close();
    // The keeper drops the window on closing, without waiting for the pending answer.
    EXPECT_FALSE(keeper.all<AskWindowController>().contains(c));
    EXPECT_EQ(AppActivation::count(), windows - 1);
    // The late answer arrives into the closed window's model; then the controller goes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }, 30000));
    // Counted again, because the late answer and the controller's deletion must not take the same
    // window off the count twice.
    EXPECT_EQ(AppActivation::count(), windows - 1);
}

TEST_F(AskWindowTest, WindowsForTwoPicturesStayApart) {
    // With a model that takes pictures, the note speaks of what's on screen instead of the text.
    FakeModelServer server({"--vision"});
    useServer(server);
    AskWindowController* first = openThroughCommand(planPicture());
    ASSERT_NE(first, nullptr);
    QImage blank = RecognitionFixtures::canvas({300, 200});
    AskWindowController* second = openThroughCommand(ScreenImage{blank, 1});
    ASSERT_NE(second, nullptr);
    ASSERT_NE(first, second);
    EXPECT_EQ(first->view().noteText(), "Answers use what's on screen, on this computer.");

    // Text waiting in the second window's field would be lost if the two windows shared any input
    // state.
    second->view().field()->setText("kept");
    typeAndReturn(first, "How many seats?");
    ASSERT_TRUE(waitForAnswer(first));
    EXPECT_EQ(first->model().turns().size(), 1);
    EXPECT_TRUE(second->model().turns().isEmpty());
    EXPECT_EQ(second->view().field()->text(), "kept");
    // The context is filled in some time after the window opens, so it is waited for here. The
    // first window has already answered a question, so its context is read directly.
    ASSERT_TRUE(QTest::qWaitFor([&] { return second->context().has_value(); }, 15000));
    EXPECT_TRUE(first->context()->ocrText.contains("12 seats"));
    EXPECT_FALSE(second->context()->ocrText.contains("12 seats"));
    EXPECT_EQ(second->context()->image.size(), QSize(300, 200));
}

} // namespace
