/*
 * Runs the icon command inside the test process on temporary folders, then inspects its status,
 * its printed text and the files it leaves. The status has three outcomes: none when the arguments
 * are not a complete request, 0 on success and 1 when something could not be written. The tests
 * tie each outcome to the message printed and to what is on disk afterwards.
 */
#include "selftest/IconMaker.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

struct ModeRun {
    std::optional<int> status;
    std::string output;
};

ModeRun makeIcon(const QStringList& tail) {
    // The capture is global to the process and cannot be nested. It ends with GetCapturedStdout(),
    // so one run has to finish before the next starts.
    testing::internal::CaptureStdout();
    // The first element stands where the program's name is in a real argument list.
    const auto status = IconMaker::runIfRequested(QStringList{"vistrel"} + tail);
    return {status, testing::internal::GetCapturedStdout()};
}

} // namespace

TEST(IconMaker, WritesTheIconSetAndSheetAndSaysSo) {
    QTemporaryDir dir;
    // This folder does not exist yet, so the run has to create it.
    const QString out = dir.filePath("icons");
    const ModeRun run = makeIcon({"--make-icon", out, "graphite"});
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.output, QString("wrote %1/AppIcon.iconset (graphite) and logo-options.png\n")
                              .arg(out)
                              .toStdString());
    const QDir iconset(out + "/AppIcon.iconset");
    // Five base sizes at two scales make ten files.
    EXPECT_EQ(iconset.entryList(QDir::Files).size(), 10);
    for (int base : {16, 32, 128, 256, 512}) {
        for (int scale : {1, 2}) {
            const QString name = QString("icon_%1x%1%2.png").arg(base).arg(scale == 2 ? "@2x" : "");
            const QImage image(iconset.filePath(name));
            EXPECT_EQ(image.size(), QSize(base * scale, base * scale)) << name.toStdString();
        }
    }
    EXPECT_EQ(QImage(out + "/logo-options.png").size(), QSize(900, 430));
    // Equal pixel sizes give identical files.
    QFile a(iconset.filePath("icon_16x16@2x.png")), b(iconset.filePath("icon_32x32.png"));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), b.readAll());

    // A second run replaces the set: a stray file disappears, and any other word picks aurora.
    QFile stray(iconset.filePath("stray.png"));
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.close();
    // The style word is matched with its case, so "Graphite" is not graphite. The flag also
    // appears twice, and the first folder is the one used: the count below is taken there.
    const ModeRun second = makeIcon({"--make-icon", out, "Graphite", "--make-icon", "elsewhere"});
    EXPECT_EQ(second.status, 0);
    EXPECT_NE(second.output.find("(aurora) and logo-options.png"), std::string::npos);
    EXPECT_EQ(iconset.entryList(QDir::Files).size(), 10);
}

TEST(IconMaker, DeclinesWithoutAFolder) {
    // No status is different from a failure: it tells the caller that the arguments were not
    // handled.
    EXPECT_FALSE(makeIcon({"--make-icon"}).status.has_value());
    EXPECT_FALSE(makeIcon({"--other"}).status.has_value());
}

TEST(IconMaker, ReportsFilesItCannotWrite) {
    QTemporaryDir dir;
    // A folder where the contact sheet should go makes that one write fail.
    ASSERT_TRUE(QDir(dir.path()).mkpath("logo-options.png/blocker"));
    // The style word is left out here, which is allowed.
    const ModeRun run = makeIcon({"--make-icon", dir.path()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find(
                  QString("could not write %1/logo-options.png").arg(dir.path()).toStdString()),
              std::string::npos);
    // The success line must not appear when part of the output failed.
    EXPECT_EQ(run.output.find("wrote "), std::string::npos);
    // The icons are complete all the same: a failed sheet does not undo or prevent them.
    EXPECT_EQ(QDir(dir.filePath("AppIcon.iconset")).entryList(QDir::Files).size(), 10);
}

// Outputs that are links would have the set's folder cleared, or the sheet written, where
// the link points: refused with one line, and the linked files stay.
TEST(IconMaker, NeverFollowsALinkWhenClearingOrWriting) {
    for (const char* linked : {"AppIcon.iconset", "logo-options.png"}) {
        QTemporaryDir out, elsewhere;
        QFile precious(elsewhere.filePath("precious.txt"));
        ASSERT_TRUE(precious.open(QIODevice::WriteOnly));
        precious.write("keep");
        precious.close();
        // The target matches the kind of output it replaces: a file for the sheet, a folder for
        // the icon set. Following the link would overwrite the file in one case and empty its
        // folder in the other.
        const QString target =
            QString(linked).endsWith(".png") ? precious.fileName() : elsewhere.path();
        ASSERT_TRUE(QFile::link(target, out.filePath(linked)));
        const ModeRun run = makeIcon({"--make-icon", out.path()});
        EXPECT_EQ(run.status, 1) << linked;
        EXPECT_NE(run.output.find("symbolic link"), std::string::npos) << run.output;
        // Counting line breaks shows that the refusal is the whole output, with no further error
        // or success line.
        EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
        // Opens the original path rather than the link, so the check does not depend on what
        // became of the link.
        QFile kept(precious.fileName());
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << linked;
        EXPECT_EQ(kept.readAll(), "keep") << linked;
    }
}
