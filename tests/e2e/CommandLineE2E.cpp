// The real binary without a display: command-line modes and the missing-display message.
#include "support/E2ESession.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <gtest/gtest.h>

namespace {

// Runs the application to its end with chosen arguments in a session that has no display, then
// judges it by exit code, output streams and written files. The fixture builds a new session for
// each test, so files under its root are not shared. `finished` is asserted first, because the
// other results mean little for a run that did not end.
E2EOptions noDisplay() {
    E2EOptions options;
    options.display = false;
    return options;
}

class CommandLineE2E : public ::testing::Test {
protected:
    E2ESession session{noDisplay()};
};

TEST_F(CommandLineE2E, WithoutADisplayTheApplicationSaysSoInOneLine) {
    QProcessEnvironment unreachable = session.environment();
    // Here DISPLAY has a value but no server is expected behind it, so a failed connection must
    // give the same single line.
    unreachable.insert("DISPLAY", ":64999");
    const struct {
        QStringList args;
        std::optional<QProcessEnvironment> env;
    } cases[] = {{{}, std::nullopt}, {{"--video-test"}, std::nullopt}, {{}, unreachable}};
    for (const auto& c : cases) {
        const auto result = session.runVistrel(c.args, 10000, c.env);
        ASSERT_TRUE(result.finished);
        EXPECT_FALSE(result.crashed);
        EXPECT_NE(result.exitCode, 0);
        // Trimming comes first because a closing newline would split into a second, empty entry.
        // Empty output still yields one entry, so the text check below is what catches silence.
        const QList<QByteArray> lines = result.err.trimmed().split('\n');
        EXPECT_EQ(lines.size(), 1) << result.err.toStdString();
        EXPECT_TRUE(lines.first().contains("X11 display")) << result.err.toStdString();
    }
}

// Help, the version and a mistyped option answer at once, before any display is needed.
TEST_F(CommandLineE2E, HelpVersionAndUnknownOptionsAnswerWithoutLaunching) {
    const struct {
        QStringList args;
        int exitCode;
        const char* out; // expected in standard output
        const char* err; // expected in standard error (one line)
    } cases[] = {
        {{"--help"}, 0, "Usage: vistrel", nullptr},
        {{"-h"}, 0, "--version", nullptr},
        {{"help"}, 0, "Usage: vistrel", nullptr},
        {{"--version"}, 0, "Vistrel " VISTREL_VERSION, nullptr},
        {{"--frobnicate"}, 2, nullptr, "unknown option --frobnicate"},
        {{"vistrel://capture-area", "--no-such"}, 2, nullptr, "--no-such"},
    };
    for (const auto& c : cases) {
        const auto result = session.runVistrel(c.args, 10000);
        const std::string label = c.args.join(' ').toStdString();
        ASSERT_TRUE(result.finished) << label;
        EXPECT_EQ(result.exitCode, c.exitCode) << label;
        // A null `out` or `err` leaves that expectation out; a row with `err` also demands that
        // standard output stays empty.
        if (c.out)
            EXPECT_TRUE(result.out.contains(c.out)) << label << ": " << result.out.toStdString();
        if (c.err) {
            EXPECT_TRUE(result.out.isEmpty()) << label;
            EXPECT_EQ(result.err.trimmed().split('\n').size(), 1) << result.err.toStdString();
            EXPECT_TRUE(result.err.contains(c.err)) << label << ": " << result.err.toStdString();
        }
    }
}

TEST_F(CommandLineE2E, DmgBackgroundWritesBothScales) {
    // The test creates neither `out` nor `nested`, so the command has to make the whole path.
    const QString folder = session.root() + "/out/nested";
    const auto result = session.runVistrel({"--dmg-background", folder});
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(QString::fromUtf8(result.out),
              QString::fromUtf8("ok   background.png 660×400\nok   background@2x.png 1320×800\n"));
    // A missing or unreadable image gives an invalid size, so this also proves that the file
    // exists.
    EXPECT_EQ(QImageReader(folder + "/background.png").size(), QSize(660, 400));
    EXPECT_EQ(QImageReader(folder + "/background@2x.png").size(), QSize(1320, 800));
}

TEST_F(CommandLineE2E, DmgBackgroundFailsWhenItsFolderCannotBeMade) {
    // A regular file stands where a parent folder is needed, which stops folder creation whatever
    // the user's permissions.
    QFile blocker(session.root() + "/blocker");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const auto result = session.runVistrel({"--dmg-background", blocker.fileName() + "/sub"});
    ASSERT_TRUE(result.finished);
    EXPECT_NE(result.exitCode, 0);
    // This mode reports its failure on standard output, unlike a mistyped option.
    EXPECT_TRUE(result.out.startsWith("error: ")) << result.out.toStdString();
    EXPECT_FALSE(result.out.contains("ok "));
}

} // namespace
