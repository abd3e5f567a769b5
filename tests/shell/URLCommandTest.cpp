// Reading vistrel:// URLs and routing them: commands, their "filepath" condition, the
// fall-back to the action table, and what is ignored.
#include "shell/URLCommand.h"
#include "core/StandIn.h"
#include "recording/VideoEditorWindow.h"
#include "recording/VideoEditorWindowController.h"
#include "shell/URLCommandRouter.h"
#include "support/TestLogLines.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

const bool logOn = TestLogLines::enable();

TEST(URLCommand, SchemeAndHostAreComparedExactlyOnTheRawText) {
    const struct {
        const char* url;
        std::optional<QString> host;
    } cases[] = {
        {"vistrel://capture-area", "capture-area"},
        {"vistrel://capture-area?request=abcdefgh-1", "capture-area"},
        {"vistrel://measure/", "measure"},
        {"vistrel://Record-G-I-F#x", "Record-G-I-F"},
        {"VISTREL://measure/", std::nullopt},
        {"Vistrel://measure", std::nullopt},
        {"vistrel:capture-area", std::nullopt},
        {"vistrel://", std::nullopt},
        {"vistrel://?q=a", std::nullopt},
        {"http://capture-area", std::nullopt},
        {"capture-area", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto command = URLCommand::parse(c.url);
        EXPECT_EQ(command ? std::optional(command->host()) : std::nullopt, c.host) << c.url;
    }
}

TEST(URLCommand, FirstItemOfANameCountsAndAnItemWithoutValueIsAbsent) {
    const auto command = URLCommand::parse(
        "vistrel://search?q=%C3%9Cber+x%20y&q=second&page&output=&request=a&request=b&f=1%262");
    ASSERT_TRUE(command);
    EXPECT_EQ(command->item("q"), QString::fromUtf8("Über+x y"));
    EXPECT_EQ(command->item("page"), std::nullopt);
    EXPECT_EQ(command->item("output"), QString(""));
    EXPECT_EQ(command->item("request"), "a");
    EXPECT_EQ(command->item("f"), "1&2");
    EXPECT_EQ(command->item("filepath"), std::nullopt);
    EXPECT_EQ(URLCommand::parse("vistrel://search?q&q=b")->item("q"), std::nullopt);
    EXPECT_EQ(URLCommand::parse("vistrel://search")->item("q"), std::nullopt);
}

TEST(URLCommand, FilesAreFileUrlsAndPlainAbsolutePaths) {
    const struct {
        const char* text;
        std::optional<QString> path;
    } cases[] = {
        {"file:///tmp/a%20b.png", "/tmp/a b.png"},
        {"file:///tmp/a b.png", "/tmp/a b.png"},
        {"/home/u/shot.png", "/home/u/shot.png"},
        {"vistrel://open-annotate?filepath=/tmp/a.png", std::nullopt},
        {"shot.png", std::nullopt},
        {"http://example.org/a.png", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(URLCommand::filePath(c.text), c.path) << c.text;
}

class URLCommandRouterTest : public ::testing::Test {
protected:
    void SetUp() override { StandIn::clearCalls(); }

    // What one URL did: the actions performed and the stand-ins reached.
    QStringList outcome(const QString& url) {
        StandIn::clearCalls();
        performed.clear();
        router.handle(url);
        QStringList done;
        for (AppAction action : performed)
            done << "perform " + AppActions::rawValue(action);
        return done + StandIn::calls();
    }

    QList<AppAction> performed;
    URLCommandRouter router{[this](AppAction action, CLIBridge::Token) { performed << action; }};
};

TEST_F(URLCommandRouterTest, HostsReachTheirCommandOrTheActionOfTheSameName) {
    const struct {
        const char* url;
        QStringList outcome;
    } cases[] = {
        {"vistrel://capture-area", {"perform captureArea"}},
        {"vistrel://capture-area?request=abcdefgh-1", {"perform captureArea"}},
        {"vistrel://record-g-i-f", {"perform recordGIF"}},
        {"vistrel://measure/", {"perform measure"}},
        // Without its file the command does not match; the action of that name runs.
        {"vistrel://open-annotate", {"perform openAnnotate"}},
        // Neither a command without its file nor an action.
        {"vistrel://pin", {}},
        {"vistrel://open-studio", {}},
        {"vistrel://Record-G-I-F", {}},
        {"vistrel://record-gif", {}},
        {"vistrel://captureArea", {}},
        {"VISTREL://measure/", {}},
        {"vistrel:capture-area", {}},
        {"http://capture-area", {}},
        {"vistrel://stop-recording", {"RecordingController.stop"}},
        {"vistrel://open-studio?filepath=/v/a.mp4", {"StudioWindowController.open"}},
        // The icons are visible: only hiding them toggles.
        {"vistrel://show-desktop-icons", {}},
        {"vistrel://hide-desktop-icons", {"DesktopIconsHider.toggle"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(outcome(c.url), c.outcome) << c.url;
}

TEST_F(URLCommandRouterTest, MediaCommandsOpenTheEditorAndImport) {
    const qsizetype open = VideoEditorWindowController::openControllers().size();
    EXPECT_EQ(outcome("vistrel://open-video-editor?filepath=/v/a.mov"), QStringList());
    ASSERT_EQ(VideoEditorWindowController::openControllers().size(), open + 1);
    VideoEditorWindowController* editor = VideoEditorWindowController::openControllers().last();
    EXPECT_EQ(editor->sourceURL(), "/v/a.mov");
    EXPECT_EQ(editor->window().windowTitle(), "Edit Recording");
    editor->window().close();

    // A missing file cannot be imported; the import says so.
    const qsizetype log = TestLogLines::read().size();
    EXPECT_EQ(outcome("vistrel://add-quick-access-overlay?filepath=/v/a.GIF"), QStringList());
    EXPECT_TRUE(QTest::qWaitFor([&] { return TestLogLines::hudTitles(log).size() == 1; }, 5000));
    EXPECT_EQ(TestLogLines::hudTitles(log), QStringList{"Could not import"});
}

} // namespace
