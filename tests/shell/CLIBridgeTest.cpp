/*
 * Drives the bridge that answers outside requests through JSON files. A request starts with
 * begin(), which takes an id and an optional output path and returns a token. The work later hands
 * that token to finish(), complete(), fail() or cancel(), and the answer lands in the results
 * folder under the request's id. Those calls return futures, so each test waits for them before it
 * reads a file. The results folder is shared by the tests and is emptied before each one.
 */
#include "shell/CLIBridge.h"
#include "core/Prefs.h"
#include "support/TestDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString answerPath(const QString& id) {
    return CLIBridge::resultsFolder() + "/" + id + ".json";
}

// Empty when there is no answer file, which is how the tests see that nothing was answered. A file
// that holds invalid JSON gives an empty object instead.
std::optional<QJsonObject> answer(const QString& id) {
    QFile file(answerPath(id));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QJsonDocument::fromJson(file.readAll()).object();
}

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

ScreenImage sampleImage() {
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(QColor("#30D158"));
    return {image, 2.0};
}

class CLIBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder lies outside scratch, so answers of an earlier test would still be there. The
        // bridge is already constructed at this point, so a later call has to create the folder
        // again, with the permissions checked below.
        QDir(CLIBridge::resultsFolder()).removeRecursively();
        ASSERT_TRUE(scratch.isValid());
    }
    QTemporaryDir scratch;
    // Declared before the bridge, which is built from it: members are initialised in this order
    // and destroyed in reverse.
    const std::unique_ptr<Defaults> defaults = registeredDefaults();
    CLIBridge bridge{{}, *defaults};
};

} // namespace

// The length limits are inclusive: 8 and 64 characters pass, 7 and 65 do not. Hyphens are
// accepted, underscores and dots are not. The trailing newline is a case of its own because a
// pattern ending in "$" can match just before it.
TEST_F(CLIBridgeTest, OnlyWholeValidIDsGetAnAnswer) {
    const struct {
        QString id;
        bool answered;
    } cases[] = {
        {QString(7, 'a'), false},
        {QString(65, 'b'), false},
        {"abc_defgh", false},
        {"abc.defgh", false},
        {"abcdefgh\n", false},
        {"../../etc/x", false},
        {"", false},
        {QString(8, 'c'), true},
        {QString(64, 'D'), true},
        {"Req-0123-abcd", true},
    };
    for (const auto& c : cases) {
        const CLIBridge::Token token = bridge.begin(c.id, std::nullopt);
        EXPECT_EQ(token.isNull(), !c.answered) << c.id.toStdString();
        // Refused ids are finished too, with their null token, so that a stray answer would show
        // up in the file count below.
        bridge.finish({{"status", "ok"}}, token).waitForFinished();
        if (c.answered)
            EXPECT_TRUE(answer(c.id).has_value()) << c.id.toStdString();
    }
    // Only the accepted ids left files behind.
    EXPECT_EQ(QDir(CLIBridge::resultsFolder()).entryList(QDir::Files).size(), 3);
    // An output path alone starts no request: without an id there is nowhere to answer.
    EXPECT_TRUE(bridge.begin(std::nullopt, QString("/tmp/x.png")).isNull());
}

TEST_F(CLIBridgeTest, AnswerFileIsPrivatePrettyJSON) {
    const auto token = bridge.begin(QString("private-01"), std::nullopt);
    bridge.finish({{"status", "ok"}, {"text", "hello"}}, token).waitForFinished();
    const QByteArray json = contents(answerPath("private-01"));
    EXPECT_TRUE(json.contains("\n    \"")) << json.constData(); // indented
    EXPECT_EQ(answer("private-01")->value("text").toString(), "hello");
    // Qt keeps permissions as hex digits, with a separate owner digit above user, group and other.
    // The mask drops that digit, so 0x0600 means read and write for the user alone.
    EXPECT_EQ(QFileInfo(answerPath("private-01")).permissions() & 0x0777, 0x0600);
    EXPECT_EQ(QFileInfo(CLIBridge::resultsFolder()).permissions() & 0x0777, 0x0700);
}

TEST_F(CLIBridgeTest, ImageOutputFormatFollowsExtensionAndTildeIsHome) {
    const struct {
        QString output;
        QString expectedPath;
        QByteArray magic;
    } cases[] = {
        {"~/x.png", QDir::homePath() + "/x.png", "\x89PNG"},
        {scratch.filePath("shot.JPG"), scratch.filePath("shot.JPG"), "\xff\xd8\xff"},
        {scratch.filePath("shot.jpeg"), scratch.filePath("shot.jpeg"), "\xff\xd8\xff"},
        {scratch.filePath("shot.Png"), scratch.filePath("shot.Png"), "\x89PNG"},
    };
    // The id is reused, so each round overwrites the previous answer; comparing the path shows
    // that the answer belongs to this round. The leading bytes prove the real encoding, whatever
    // the file is called.
    for (const auto& c : cases) {
        const auto token = bridge.begin(QString("image-req"), c.output);
        bridge.complete(sampleImage(), token).waitForFinished();
        EXPECT_TRUE(contents(c.expectedPath).startsWith(c.magic)) << c.output.toStdString();
        EXPECT_EQ(answer("image-req")->value("path").toString(), c.expectedPath);
        EXPECT_EQ(answer("image-req")->value("status").toString(), "ok");
    }
}

TEST_F(CLIBridgeTest, ImageWithoutOutputIsSavedToTheSaveFolder) {
    const auto token = bridge.begin(QString("no-output"), std::nullopt);
    bridge.complete(sampleImage(), token).waitForFinished();
    const QString path = answer("no-output")->value("path").toString();
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith("Screenshot ")) << path.toStdString();
    EXPECT_EQ(QFileInfo(path).absolutePath(), Prefs::defaultSaveDirectory());
    EXPECT_TRUE(contents(path).startsWith("\x89PNG"));
    // HotKeyWorkNeverAnswersAURLRequestNorWritesItsOutput expects no "Screenshot" file in this
    // folder, so this one must not stay behind.
    QFile::remove(path);
}

TEST_F(CLIBridgeTest, FailuresAreAnsweredAsErrors) {
    // The parent folders do not exist, so the image cannot be written, while the answer still can,
    // since it goes to the results folder.
    auto token = bridge.begin(QString("write-fails"), scratch.filePath("missing/dir/x.png"));
    bridge.complete(sampleImage(), token).waitForFinished();
    EXPECT_EQ(answer("write-fails")->value("status").toString(), "error");
    EXPECT_FALSE(answer("write-fails")->value("message").toString().isEmpty());
    EXPECT_FALSE(bridge.isPending(token)); // consumed all the same

    token = bridge.begin(QString("ocr-failed"), std::nullopt);
    bridge.fail("Text recognition failed", token).waitForFinished();
    EXPECT_EQ(answer("ocr-failed"),
              (QJsonObject{{"status", "error"}, {"message", "Text recognition failed"}}));

    token = bridge.begin(QString("user-cancel"), std::nullopt);
    bridge.cancel(token).waitForFinished();
    EXPECT_EQ(answer("user-cancel"), (QJsonObject{{"status", "cancelled"}}));
}

TEST_F(CLIBridgeTest, AnswersOnceAndOnlyToTheNewestRequest) {
    const auto token = bridge.begin(QString("answer-once"), std::nullopt);
    bridge.complete("/p/shot redacted.png", QString("redacted 1 email"), token).waitForFinished();
    EXPECT_EQ(answer("answer-once"), (QJsonObject{{"status", "ok"},
                                                  {"path", "/p/shot redacted.png"},
                                                  {"note", "redacted 1 email"}}));
    // With the first answer gone, a second one from the used token would be visible as a new file.
    QFile::remove(answerPath("answer-once"));
    bridge.finish({{"status", "ok"}}, token).waitForFinished();
    EXPECT_FALSE(answer("answer-once").has_value());

    // A newer request replaces an older one: the older work's answer goes nowhere.
    const auto older = bridge.begin(QString("older-req"), std::nullopt);
    // Only one request is pending at a time: this begin() makes the older token stale, although
    // nothing was answered for it.
    const auto newer = bridge.begin(QString("newer-req"), std::nullopt);
    EXPECT_FALSE(bridge.isPending(older));
    bridge.finish({{"status", "ok"}}, older).waitForFinished();
    EXPECT_FALSE(answer("older-req").has_value());
    EXPECT_FALSE(answer("newer-req").has_value());
    bridge.finish({{"status", "ok"}}, newer).waitForFinished();
    EXPECT_TRUE(answer("newer-req").has_value());
    EXPECT_FALSE(answer("older-req").has_value());
}

TEST_F(CLIBridgeTest, HotKeyWorkNeverAnswersAURLRequestNorWritesItsOutput) {
    // Some other program opened a URL with an output; the user then captures by hot key.
    const QString victim = scratch.filePath("notes.txt");
    QFile file(victim);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("keep me");
    file.close();
    const auto urlToken = bridge.begin(QString("pending-url"), victim);

    const CLIBridge::Token hotKey; // work started by hot key, menu or card carries none
    bridge.complete(sampleImage(), hotKey).waitForFinished();
    bridge.finish({{"status", "ok"}, {"text", "#FF453A"}}, hotKey).waitForFinished();
    bridge.cancel(hotKey).waitForFinished();

    EXPECT_EQ(contents(victim), "keep me");
    EXPECT_FALSE(answer("pending-url").has_value());
    // The request also survives the cancel() without a token and can still be answered by its own
    // work.
    EXPECT_TRUE(bridge.isPending(urlToken));
    EXPECT_TRUE(QDir(Prefs::defaultSaveDirectory()).entryList({"Screenshot *"}).isEmpty());
}
