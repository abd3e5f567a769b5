// A mode that runs past its time limit stops with an error instead of holding its caller.
#include "support/ModeRun.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(ModeTimeLimit, ARunPastItsLimitEndsWithAnErrorAndAFailingStatus) {
    for (const char* flag : {"--studio-test", "--video-test"}) {
        QTemporaryDir dir;
        const ModeRun run =
            ModeRun::of({flag, dir.filePath("out")}, 120000, {"VISTREL_MODE_TIMEOUT=1"});
        const std::string all = run.lines.join('\n').toStdString();
        ASSERT_FALSE(run.lines.isEmpty()) << flag;
        EXPECT_EQ(run.lines.last(), "error: timed out") << flag << "\n" << all;
        EXPECT_EQ(run.status, 1) << flag << "\n" << all;
    }
}
