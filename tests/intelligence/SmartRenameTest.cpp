/*
 * Checks that moveToTitle() gives a file its title as a name without replacing another file, and
 * that smartRename() hands back the old path when the option is off or no model is set up. Each
 * test works in a QTemporaryDir of its own, and the distinct contents put in by write() let read()
 * tell which file ended up under which name.
 */
#include "core/Defaults.h"
#include "intelligence/IntelligenceActions.h"
#include "platform/ai/LanguageModel.h"
#include "platform/ocr/BarcodeReader.h"
#include "platform/ocr/TextEngine.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// On failure ASSERT_TRUE leaves only this helper; the calling test goes on.
void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A missing file reads as empty, so a comparison with real contents fails without a crash.
QByteArray read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(SmartRename, TakesTheFirstFreeNumberedName) {
    QTemporaryDir dir;
    const QDir folder(dir.path());
    write(folder.filePath("T.png"), "first");
    write(folder.filePath("T (2).png"), "second");
    write(folder.filePath("capture.png"), "capture");

    // "T" and "T (2)" are taken, so the count goes on to 3.
    const auto moved = IntelligenceActions::moveToTitle(folder.filePath("capture.png"), "T");
    EXPECT_EQ(moved, folder.filePath("T (3).png"));
    EXPECT_EQ(read(folder.filePath("T (3).png")), "capture");
    // The files that held the names before are untouched.
    EXPECT_EQ(read(folder.filePath("T.png")), "first");
    EXPECT_EQ(read(folder.filePath("T (2).png")), "second");
    EXPECT_FALSE(QFile::exists(folder.filePath("capture.png")));
}

TEST(SmartRename, TheFileItselfCountsAsTaken) {
    QTemporaryDir dir;
    const QDir folder(dir.path());
    write(folder.filePath("Mail Inbox.png"), "x");
    EXPECT_EQ(IntelligenceActions::moveToTitle(folder.filePath("Mail Inbox.png"), "Mail Inbox"),
              folder.filePath("Mail Inbox (2).png"));
}

TEST(SmartRename, AVanishedFileKeepsItsPlace) {
    QTemporaryDir dir;
    const QDir folder(dir.path());
    // Nothing to move gives nullopt, and no empty file may appear under the new name.
    EXPECT_EQ(IntelligenceActions::moveToTitle(folder.filePath("gone.png"), "T"), std::nullopt);
    EXPECT_FALSE(QFile::exists(folder.filePath("T.png")));
}

TEST(SmartRename, OffMeansNoRename) {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("capture.png");
    write(path, "x");
    const std::unique_ptr<Defaults> defaults = Defaults::inMemory();
    const std::unique_ptr<LanguageModel> model = LanguageModel::create();
    const std::unique_ptr<TextEngine> text = TextEngine::create();
    const std::unique_ptr<BarcodeReader> codes = BarcodeReader::create();
    const IntelligenceActions::Tools tools{{*model, *defaults}, *text, *codes};
    defaults->setBool("aiSmartFileNames", false);
    // "Not renamed" is reported as the unchanged path, so a caller can go on with the result
    // either way.
    auto renamed = tools.smartRename(path, ScreenImage{});
    renamed.waitForFinished();
    EXPECT_EQ(renamed.result(), path);
    // On, but no model is set up: the file keeps its name too.
    defaults->setBool("aiSmartFileNames", true);
    renamed = tools.smartRename(path, ScreenImage{});
    renamed.waitForFinished();
    EXPECT_EQ(renamed.result(), path);
    EXPECT_TRUE(QFile::exists(path));
}
