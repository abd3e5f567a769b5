// The window sizer: the frame a preset gives, and when a window is left alone.
#include "recording/session/WindowSizer.h"
#include "design/HUD.h"
#include "design/HUDView.h"

#include <QCoreApplication>
#include <QMutex>
#include <gtest/gtest.h>

namespace {

// The size is cut to the free part first, then the position is shifted to fit. Near the right
// edge, 1000 + 1280 passes 1440, so x becomes 1440 - 1280 = 160; near the bottom, the top becomes
// 900 - 720 = 180.
TEST(WindowSizerTest, PresetsKeepTheWindowInsideTheFreePart) {
    // Top-left based: the free part of a 1440 × 900 screen under a 25-point bar.
    const QRectF visible(0, 25, 1440, 875);
    const struct {
        const char* name;
        QRectF frame;
        QSizeF size;
        QRectF expected;
    } cases[] = {
        {"larger than the free part: the whole free part",
         {100, 100, 800, 600},
         {1920, 1080},
         {0, 25, 1440, 875}},
        {"near the right edge: moved left just enough",
         {1000, 100, 400, 300},
         {1280, 720},
         {160, 100, 1280, 720}},
        {"near the bottom: the top raised just enough",
         {100, 700, 400, 150},
         {1280, 720},
         {100, 180, 1280, 720}},
        {"above the free part: lowered into it",
         {10, 0, 400, 300},
         {1080, 1080},
         {10, 25, 1080, 875}},
        {"left of the screen: brought in", {-50, 100, 400, 300}, {1280, 720}, {0, 100, 1280, 720}},
        {"halves round away from zero",
         {100.5, 100.5, 400, 300},
         {1280, 720},
         {101, 101, 1280, 720}},
    };
    for (const auto& row : cases)
        EXPECT_EQ(WindowSizer::target(row.frame, row.size, visible), row.expected) << row.name;
    // Fractions are dropped, not rounded: 1920.7 reads 1920.
    EXPECT_EQ(WindowSizer::title(QSizeF(1920.7, 1080.2)), QStringLiteral("1920 \u00D7 1080"));
}

// Windows whose frames a test sets; records the frames asked for.
class FakeWindows : public WindowSizer::Windows {
public:
    // Empty stands for a window that is gone.
    std::optional<QRectF> current;
    std::optional<QSizeF> limit; // the application's largest size
    QList<QRectF> asked;
    // Guards the fields should the sizer call in from another thread. The test itself touches them
    // without it only before resize() starts and after its future has finished.
    QMutex mutex;

    std::optional<QRectF> frame(quint32) override {
        QMutexLocker lock(&mutex);
        return current;
    }
    // Returns the frame the window really got, not the one asked for: 1280 × 720 under a limit of
    // 1000 × 877 becomes 1000 × 720 at the same position.
    std::optional<QRectF> moveResize(quint32, const QRectF& frame) override {
        QMutexLocker lock(&mutex);
        asked << frame;
        QRectF got = frame;
        if (limit)
            got.setSize(got.size().boundedTo(*limit));
        current = got;
        return got;
    }
};

// Keeps the event loop running while it waits, since the work may need this thread to finish;
// blocking in result() could then hang.
std::optional<QRectF> await(QFuture<std::optional<QRectF>> future) {
    while (!future.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return future.result();
}

TEST(WindowSizerTest, LeavesMovedWindowsAloneAndSaysWhenTheSizeIsHeld) {
    const QRectF visible(0, 0, 1920, 1080);
    const QRectF picked(100, 100, 800, 600);
    // Shifts in x and y add up: 30 + 20 counts as 50, though the straight distance is about 36. 39
    // still passes and 40 does not, and the new frame starts from the picked position, not the
    // shifted one.
    const struct {
        const char* name;
        std::optional<QRectF> now;
        std::optional<QSizeF> limit;
        std::optional<QRectF> result;
        QString message;
    } cases[] = {
        {"unmoved", picked, std::nullopt, QRectF(100, 100, 1280, 720), {}},
        {"moved 39 points",
         picked.translated(39, 0),
         std::nullopt,
         QRectF(100, 100, 1280, 720),
         {}},
        {"moved 50 points: left alone", picked.translated(30, 20), std::nullopt, std::nullopt, {}},
        {"resized 40 points: left alone",
         picked.adjusted(0, 0, 40, 0),
         std::nullopt,
         std::nullopt,
         {}},
        {"gone", std::nullopt, std::nullopt, std::nullopt, {}},
        {"held by the application", picked, QSizeF(1000, 877), QRectF(100, 100, 1000, 720),
         QStringLiteral("Window is 1000 \u00D7 720")},
    };
    for (const auto& row : cases) {
        auto windows = std::make_shared<FakeWindows>();
        windows->current = row.now;
        windows->limit = row.limit;
        WindowSizer sizer(windows);
        // A panel from an earlier row may still be up, so only a title that differs from this one
        // counts as a new message.
        const QString before =
            HUD::currentPanel() ? static_cast<HUDView*>(HUD::currentPanel())->title() : QString();
        const auto result = await(sizer.resize(7, picked, QSizeF(1280, 720), visible));
        EXPECT_EQ(result, row.result) << row.name;
        // A window left alone must not even be asked to move, so an empty result goes with no
        // request at all.
        EXPECT_EQ(windows->asked.isEmpty(), !row.result) << row.name;
        auto* hud = dynamic_cast<HUDView*>(HUD::currentPanel());
        const QString shown = hud && hud->title() != before ? hud->title() : QString();
        EXPECT_EQ(shown, row.message) << row.name;
    }
}

} // namespace
