/*
 * Checks the names given to recordings, the copies made of them and what is put on the clipboard.
 * Short byte strings serve as recordings, since the tests look at names and bytes and play
 * nothing. The clipboard test needs a running QGuiApplication and its event loop, while the others
 * work on temporary directories or plain path text.
 */
#include "util/MediaFiles.h"
#include "core/AppPaths.h"
#include "core/UserError.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {
// ASSERT_TRUE needs a void function and leaves only this helper. The file is flushed and closed
// when f goes out of scope.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

TEST(MediaFiles, NamesFollowTheExtension) {
    const QDateTime when(QDate(2026, 3, 4), QTime(9, 5, 7));
    EXPECT_EQ(MediaFiles::niceName("/lib/a1b2.gif", when),
              "Screen Recording GIF 2026-03-04 at 09.05.07.gif");
    // The match on "gif" is case-sensitive: "GIF" gets the plain name, and the extension keeps its
    // case.
    EXPECT_EQ(MediaFiles::niceName("/lib/a1b2.GIF", when),
              "Screen Recording 2026-03-04 at 09.05.07.GIF");
    EXPECT_EQ(MediaFiles::niceName("/lib/a1b2.mov", when),
              "Screen Recording 2026-03-04 at 09.05.07.mov");
}

TEST(MediaFiles, SaveCopyNumbersNamesAndKeepsTheExtension) {
    QTemporaryDir lib, saves;
    const QString folder = saves.filePath("nested/folder"); // made by the first copy
    writeFile(lib.filePath("rec.mov"), "movie bytes");
    const QString first = MediaFiles::saveCopy(lib.filePath("rec.mov"), folder);
    const QString second = MediaFiles::saveCopy(lib.filePath("rec.mov"), folder);
    EXPECT_TRUE(first.endsWith(".mov"));
    EXPECT_TRUE(QFileInfo(first).fileName().startsWith("Screen Recording 20"));
    EXPECT_NE(first, second);
    if (QFileInfo(first).completeBaseName().left(35) ==
        QFileInfo(second).completeBaseName().left(35))
        EXPECT_TRUE(second.endsWith(" (2).mov")) << second.toStdString();
    EXPECT_EQ(readFile(second), "movie bytes");
    EXPECT_THROW(MediaFiles::saveCopy(lib.filePath("missing.mov"), folder), UserError);
    // The failed copy above must leave no file of its own.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 2);
}

TEST(MediaFiles, TemporaryCopyIsAPrivateRealCopy) {
    QTemporaryDir lib;
    writeFile(lib.filePath("rec.mp4"), "original");
    const auto copy = MediaFiles::temporaryCopy(lib.filePath("rec.mp4"));
    ASSERT_TRUE(copy);
    EXPECT_EQ(QFileInfo(*copy).absolutePath(), AppPaths::runtimeSubfolder("VistrelDrag"));
    struct stat folder {};
    ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(*copy).absolutePath()).constData(), &folder), 0);
    // Only the owner may list or enter the folder; the mask drops the file type bits from the
    // mode.
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    // A receiver that edits its copy leaves the library's file alone.
    writeFile(*copy, "edited by someone else");
    // The write above truncates in place, so a hard or symbolic link instead of a copy would have
    // changed the original.
    EXPECT_EQ(readFile(lib.filePath("rec.mp4")), "original");
    EXPECT_FALSE(MediaFiles::temporaryCopy(lib.filePath("missing.mp4")));
}

TEST(MediaFiles, ClipboardCarriesTheFileInBothForms) {
    QTemporaryDir lib;
    writeFile(lib.filePath("rec.gif"), "gif");
    // The caller owns the returned data, hence the unique_ptr.
    std::unique_ptr<QMimeData> data(MediaFiles::mimeDataForFile(lib.filePath("rec.gif")));
    ASSERT_EQ(data->urls().size(), 1);
    EXPECT_EQ(data->urls().first().toLocalFile(), lib.filePath("rec.gif"));
    // File managers of the GNOME family read this form: the action, a newline, then the encoded
    // URL.
    EXPECT_EQ(data->data("x-special/gnome-copied-files"),
              "copy\n" + QUrl::fromLocalFile(lib.filePath("rec.gif")).toEncoded());

    auto done = MediaFiles::copyToPasteboard(lib.filePath("rec.gif"));
    // Waiting this way keeps events running while the copy finishes, for up to 5 s.
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.isFinished(); }, 5000));
    // The clipboard owns this object, so it must not be deleted here.
    const QMimeData* pasted = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(pasted && pasted->hasUrls());
    const QString file = pasted->urls().first().toLocalFile();
    // The pasted URL names a file with a readable name, not the library's rec.gif.
    EXPECT_TRUE(QFileInfo(file).fileName().startsWith("Screen Recording GIF "))
        << file.toStdString();
    EXPECT_EQ(readFile(file), "gif");
}
