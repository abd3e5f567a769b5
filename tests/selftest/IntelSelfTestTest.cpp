/*
 * Runs the --intel-test mode as a child process and checks the lines it prints, its exit status
 * and the page pictures it writes. Each test first stores the settings the child is to read, then
 * starts it on the "out" folder, then compares the output. The text findings come first in that
 * output, followed by one line on the picture and then the lines on the model. A model that is
 * absent or refused still ends with status 0; a picture that cannot be written does not.
 */
#include "core/Defaults.h"
#include "core/settings/IntelligencePrefs.h"
#include "intelligence/AIService.h"
#include "intelligence/FakeModelServer.h"
#include "support/ModeRun.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The rows of the demo page that hold line i (46 points apart from 24, at scale 2).
QImage lineBand(const QImage& page, int i) {
    return page.copy(0, 2 * (24 + 46 * i), page.width(), 2 * 46);
}

// The exact lines the child prints first, in this order. The tests also use the list's size as an
// offset: with six entries, the picture's line is at index 6 and the first model line at index 7.
const QStringList kTextLines{
    "text: email=jane.doe@example.com  phone=+1 (415) 555-0134",
    "text: card=4242 4242 4242 4242",
    "text: secret=AKKTD9YFF1Z9WESJ7QMH",
    "text: secret=sk_test_QWRMZPL8072461395hgjxvu",
    "text: secret=plover9canyonrib",
    "text: ip=10.0.12.34",
};

// Each test gets a new fixture, and with it two new temporary folders: one for settings, one for
// output. Nothing stored by one test reaches the next, and the settings of the person running the
// tests are not read.
class IntelSelfTestRun : public ::testing::Test {
protected:
    // The settings the child process reads, in a settings folder of the test's own; absent
    // keys are not stored.
    void storeSettings(std::optional<QStringList> redactKinds, std::optional<QString> server) {
        // This path has to match the place where the child looks below XDG_CONFIG_HOME, which
        // runIntelTest points at the same folder. If the two drift apart, the child sees no stored
        // settings and falls back to its defaults.
        Defaults defaults(config.filePath("Vistrel/Vistrel.conf"));
        if (redactKinds)
            defaults.setStringList("redactKinds", *redactKinds);
        if (server)
            defaults.setString(IntelligencePrefs::modelServer.key(), *server);
        // The child is a separate process and reads the file, so the values must be on disk before
        // it starts.
        defaults.sync();
    }

    ModeRun runIntelTest(const QString& folder) {
        return ModeRun::of({"--intel-test", folder}, 120000, {"XDG_CONFIG_HOME=" + config.path()});
    }

    QTemporaryDir config;
    QTemporaryDir dir;
    // Resolves names inside "out", so it fits only runs that were given dir.filePath("out") as
    // their folder.
    QString file(const QString& name) const { return QDir(dir.filePath("out")).filePath(name); }
};

} // namespace

TEST_F(IntelSelfTestRun, FindsAndRedactsTheDemoPageWithoutAModel) {
    storeSettings(std::nullopt, std::nullopt);
    const ModeRun run = runIntelTest(dir.filePath("out"));
    const QString all = run.lines.join('\n');
    EXPECT_EQ(run.status, 0) << all.toStdString();
    // Six text lines plus the picture line and the model line make eight. This is an assertion
    // that stops the test, because the code below indexes into the list.
    ASSERT_EQ(run.lines.size(), kTextLines.size() + 2) << all.toStdString();
    EXPECT_EQ(run.lines.mid(0, kTextLines.size()), kTextLines);
    // Every kind the page holds is found in the picture too (absent setting: every kind).
    const QString image = run.lines[kTextLines.size()];
    EXPECT_TRUE(QRegularExpression(R"(^image: \d+ findings: .+$)").match(image).hasMatch())
        << image.toStdString();
    for (const char* kind : {"email", "phone number", "card number", "secret", "IP address"})
        EXPECT_TRUE(image.contains(kind)) << kind << " missing in " << image.toStdString();
    EXPECT_EQ(run.lines.last(), "AI: No on-device model is set up");

    const QImage page(file("page.png"));
    const QImage redacted(file("page-redacted.png"));
    ASSERT_EQ(page.size(), QSize(1800, 840));
    ASSERT_EQ(redacted.size(), page.size());
    EXPECT_EQ(lineBand(page, 0), lineBand(redacted, 0)); // the title is left alone
    EXPECT_NE(lineBand(page, 2), lineBand(redacted, 2)); // the card is covered
}

TEST_F(IntelSelfTestRun, AnEmptyRedactionSettingFindsNothing) {
    // An empty list is stored as a value and means no kinds at all. That differs from nullopt,
    // which leaves the key absent and so selects every kind.
    storeSettings(QStringList{}, std::nullopt);
    const ModeRun run = runIntelTest(dir.filePath("out"));
    EXPECT_EQ(run.status, 0);
    // Text matching always uses every kind; the picture follows the setting.
    EXPECT_EQ(run.lines.mid(0, kTextLines.size()), kTextLines);
    // With nothing found, the line ends in a space after the colon, and the comparison is with the
    // whole line.
    EXPECT_TRUE(run.lines.contains("image: 0 findings: ")) << run.lines.join('\n').toStdString();
    EXPECT_EQ(QImage(file("page.png")), QImage(file("page-redacted.png")));
}

TEST_F(IntelSelfTestRun, AskTheLocalModelWhenOneIsSetUp) {
    FakeModelServer server;
    ASSERT_TRUE(server.started());
    // The address is taken from the running server, so the server has to be started before the
    // settings are stored, and it must outlive the child's run.
    storeSettings(std::nullopt, server.address());
    const ModeRun run = runIntelTest(dir.filePath("out"));
    const QString all = run.lines.join('\n');
    EXPECT_EQ(run.status, 0) << all.toStdString();
    // Here the picture line is followed by five model lines, so the total is 6 + 6 = 12. Taking
    // the list from index 7 makes model[0] the availability line.
    ASSERT_EQ(run.lines.size(), kTextLines.size() + 6) << all.toStdString();
    const QStringList model = run.lines.mid(kTextLines.size() + 1);
    EXPECT_EQ(model[0], "AI: Ready. Reads the recognized text.");
    // The title is fixed but the seconds behind it vary from run to run, so the pattern accepts
    // any number with one decimal. The two spaces before the bracket are part of the format.
    EXPECT_TRUE(QRegularExpression(R"(^title: Nimbus Cloud Account Settings  \(\d+\.\ds\)$)")
                    .match(model[1])
                    .hasMatch())
        << model[1].toStdString();
    EXPECT_EQ(model[2], "alt text: An account settings page listing the owner, card and keys.");
    EXPECT_EQ(model[3], "ask: The plan has 12 seats.");
    EXPECT_EQ(model[4], "translate: Tu plan se renueva el 1 de diciembre.");
}

TEST_F(IntelSelfTestRun, AServerOutsideThisComputerIsRefused) {
    // The address lies in a range reserved for documentation, so it does not belong to this
    // computer. The refusal is reported as the model's state, not as a failed run, which is why
    // the status stays 0.
    storeSettings(std::nullopt, QStringLiteral("http://192.0.2.10:8080"));
    const ModeRun run = runIntelTest(dir.filePath("out"));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.lines.last(), "AI: The model server must run on this computer");
    for (const QString& line : run.lines)
        EXPECT_FALSE(line.startsWith("title:")) << line.toStdString();
}

TEST_F(IntelSelfTestRun, AFileThatCannotBeWrittenFailsWithTheSameLines) {
    storeSettings(std::nullopt, std::nullopt);
    // A folder where the redacted page should go: no file can replace it.
    ASSERT_TRUE(QDir().mkpath(file("page-redacted.png")));
    const ModeRun run = runIntelTest(dir.filePath("out"));
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(run.lines.size(), kTextLines.size() + 2);
    EXPECT_EQ(run.lines.mid(0, kTextLines.size()), kTextLines);
    EXPECT_EQ(run.lines.last(), "AI: No on-device model is set up");
    EXPECT_TRUE(QFile::exists(file("page.png")));
}
