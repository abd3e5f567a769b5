// What a pick does with the sampler's outcome: the copied text in the chosen form, the
// recent colours, the HUD, and the answer to the request that asked.
#include "tools/ColorPickerTool.h"
#include "core/Defaults.h"
#include "support/RecordingReplies.h"
#include "support/TestLogLines.h"

#include <gtest/gtest.h>

namespace {

const bool logOn = TestLogLines::enable();

class ColorPickerToolTest : public ::testing::Test {
protected:
    // Runs one pick whose sampler reports `outcome`.
    void pick(const ScreenColorSampler::Outcome& outcome, RequestToken token) {
        ColorPickerTool::Environment env;
        env.sample = [outcome](QObject*, ScreenColorSampler::Done done) { done(outcome); };
        env.copyText = [this](const QString& text) { copied << text; };
        env.addRecentColor = [this](const QColor& color) { recent << color; };
        env.replies = &replies;
        env.settings = defaults.get();
        ColorPickerTool::pick(env, token);
    }

    std::unique_ptr<Defaults> defaults = Defaults::inMemory();
    RecordingReplies replies;
    QStringList copied;
    QList<QColor> recent;
};

TEST_F(ColorPickerToolTest, APickedColourIsCopiedRememberedAndAnswered) {
    const qsizetype log = TestLogLines::read().size();
    pick({QColor("#FF3B30"), std::nullopt}, replies.token());
    EXPECT_EQ(copied, QStringList{"#FF3B30"});
    EXPECT_EQ(recent, QList<QColor>{QColor("#FF3B30")});
    EXPECT_EQ(replies.answers, QStringList{"ok #FF3B30"});
    EXPECT_EQ(TestLogLines::hudTitles(log), QStringList{"Copied #FF3B30"});

    defaults->setString("colorPickerFormat", "hsl");
    pick({QColor("#FF3B30"), std::nullopt}, {}); // a hot key: no request to answer
    EXPECT_EQ(copied.last(), "hsl(3, 100%, 59%)");
    EXPECT_EQ(replies.answers.size(), 1);
}

TEST_F(ColorPickerToolTest, EscAndAnUnreadableScreenCopyNothingButAnswer) {
    const qsizetype log = TestLogLines::read().size();
    pick({std::nullopt, std::nullopt}, replies.token());
    pick({std::nullopt, QString("The screen could not be read.")}, replies.token());
    EXPECT_TRUE(copied.isEmpty());
    EXPECT_TRUE(recent.isEmpty());
    EXPECT_EQ(replies.answers, QStringList({"cancelled", "error The screen could not be read."}));
    EXPECT_TRUE(TestLogLines::hudTitles(log).isEmpty()) << "the sampler reports its own failure";
}

} // namespace
