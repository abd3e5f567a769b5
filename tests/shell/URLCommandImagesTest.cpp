// "ocr-file", "redact" and "describe-file": the files they write and the answers they give
// through the command-line bridge.
#include "shell/URLCommandImages.h"
#include "core/Defaults.h"
#include "platform/ai/LanguageModel.h"
#include "platform/faces/FaceFinder.h"
#include "platform/ocr/BarcodeReader.h"
#include "platform/ocr/TextEngine.h"
#include "shell/CLIBridge.h"
#include "support/RecognitionFixtures.h"
#include "support/TestDocumentServices.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace RecognitionFixtures;
using SensitiveDetector::Finding;
using SensitiveDetector::Kind;

namespace {

// Runs the image commands with real engines and a real bridge, but on files in a temporary folder.
// A test wraps its command in a lambda and passes it to answerOf, which supplies the token and
// returns what the bridge wrote for that request.
class URLCommandImagesTest : public ::testing::Test {
protected:
    // Begins a request, runs the command with its token and reads the answer file.
    template <typename Command> QJsonObject answerOf(Command command) {
        // The counter gives each request of a test its own id, and so its own answer file.
        const QString id = QStringLiteral("unit-%1-request").arg(++serial_);
        const CLIBridge::Token token = bridge.begin(id, std::nullopt);
        const QFuture<void> done = command(token);
        // The wait keeps the event loop running, so work that finishes through queued events can
        // complete. A timeout is recorded as a failure, but the function goes on to read whatever
        // answer is there.
        EXPECT_TRUE(QTest::qWaitFor([&] { return done.isFinished(); }, 30000));
        QFile file(CLIBridge::resultsFolder() + "/" + id + ".json");
        // Without an answer file the result is an empty object, which then fails the caller's
        // comparison instead of stopping the test here.
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    // The data is PNG whatever the name says. The path comes back even if saving failed; that
    // failure is recorded here.
    QString write(const QImage& image, const QString& name) {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }

    // The commands' engines, model client and defaults, the test's own.
    IntelligenceActions::Tools tools() { return {{*model, *defaults}, *text, *codes}; }
    // These are plain pointers to objects the fixture owns, so they must not be used after the
    // test ends. answerOf waits for the command's future before it returns.
    SensitiveDetector::Engines engines() { return {text.get(), faces.get()}; }

    QFuture<void> recognizeFile(const QString& path, RequestToken token) {
        return URLCommandImages::recognizeFile(bridge, path, token, *text, *codes);
    }
    QFuture<void> redactFile(const QString& path, const std::optional<QString>& output,
                             RequestToken token) {
        return URLCommandImages::redactFile(bridge, path, output, token, *defaults, own.pictures,
                                            engines());
    }
    QFuture<void> describeFile(const QString& path, RequestToken token) {
        return URLCommandImages::describeFile(bridge, path, token, tools());
    }

    // The defaults come first because the bridge below is constructed from them; members are built
    // in the order of their declaration.
    const std::unique_ptr<Defaults> defaults = Defaults::inMemory();
    const std::unique_ptr<TextEngine> text = TextEngine::create();
    const std::unique_ptr<BarcodeReader> codes = BarcodeReader::create();
    const std::unique_ptr<FaceFinder> faces = FaceFinder::create();
    const std::unique_ptr<LanguageModel> model = LanguageModel::create();
    CLIBridge bridge{{}, *defaults};
    // The background caches the redacting document is handed.
    TestDocumentServices own;
    // The folder and all that the commands write into it are removed with the fixture.
    QTemporaryDir dir;
    int serial_ = 0;
};

TEST_F(URLCommandImagesTest, RecognizedTextPutsTheFirstPayloadBeforeTheText) {
    // Only the first payload is used, so "second" is dropped. The line break follows a payload
    // even when there is no text, giving "hello-qr\n"; without a payload there is no break.
    const struct {
        RecognitionResult result;
        QString text;
    } cases[] = {
        {{"Invoice total", {"hello-qr", "second"}}, "hello-qr\nInvoice total"},
        {{"", {"hello-qr"}}, "hello-qr\n"},
        {{"Invoice total", {}}, "Invoice total"},
        {{"", {}}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(URLCommandImages::recognizedText(c.result), c.text) << c.text.toStdString();
}

TEST_F(URLCommandImagesTest, OcrFileAnswersPayloadAndTextOrAnError) {
    QImage image = canvas(QSize(640, 200));
    drawImage(image, qrCode("hello-qr"), QPoint(10, 10));
    drawText(image, {"Invoice total 42 dollars"}, QPoint(200, 60), 24);
    const QString both = write(image, "both.png");
    const QString blank = write(canvas(QSize(200, 100)), "blank.png");
    const QString broken = dir.filePath("broken.png");
    // Opening for writing creates the file, and the temporary object closes it at the end of the
    // statement. What remains is an existing file of zero bytes, which is no image.
    QFile(broken).open(QIODevice::WriteOnly);

    // An image without text is a success with an empty answer. A file that cannot be decoded and
    // one that does not exist are errors with the same message.
    const struct {
        QString path;
        QJsonObject answer;
    } cases[] = {
        {both, {{"status", "ok"}, {"text", "hello-qr\nInvoice total 42 dollars"}}},
        {blank, {{"status", "ok"}, {"text", ""}}},
        {broken, {{"status", "error"}, {"message", "Can't read image"}}},
        {dir.filePath("missing.png"), {{"status", "error"}, {"message", "Can't read image"}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(answerOf([&](auto token) { return recognizeFile(c.path, token); }), c.answer)
            << c.path.toStdString();
    }
}

TEST_F(URLCommandImagesTest, RedactedPathAndNote) {
    // Only the last extension is cut off, so "a.b.jpg" keeps "a.b". The default copy is a PNG
    // whatever the source's extension was.
    EXPECT_EQ(URLCommandImages::redactedPath("/p/shot.png", std::nullopt), "/p/shot redacted.png");
    EXPECT_EQ(URLCommandImages::redactedPath("/p/a.b.jpg", std::nullopt), "/p/a.b redacted.png");
    EXPECT_EQ(URLCommandImages::redactedPath("/p/shot", std::nullopt), "/p/shot redacted.png");
    // The command's own output is taken as written, but for a leading tilde, which names the
    // home folder as it does for the capture commands' output.
    EXPECT_EQ(URLCommandImages::redactedPath("/p/shot.png", "/q/out.png"), "/q/out.png");
    EXPECT_EQ(URLCommandImages::redactedPath("/p/shot.png", "~/out.png"),
              QDir::homePath() + "/out.png");

    EXPECT_EQ(URLCommandImages::redactionNote({}), "nothing sensitive found");
    // Findings are counted by kind, with a plural only above one: two emails and one face give "2
    // emails, 1 face". The addresses found do not appear in the note.
    const QList<Finding> findings{
        {Kind::email, {}, "a@b.io"}, {Kind::email, {}, "c@d.io"}, {Kind::face, {}, std::nullopt}};
    EXPECT_EQ(URLCommandImages::redactionNote(findings), "redacted 2 emails, 1 face");
}

TEST_F(URLCommandImagesTest, RedactWritesBesideTheSourceOrToTheOutputInItsFormat) {
    QImage image = canvas(QSize(640, 120));
    drawText(image, {"Mail jane.doe@example.com today"}, QPoint(20, 40), 28);
    const QString source = write(image, "shot.png");

    const QJsonObject beside =
        answerOf([&](auto token) { return redactFile(source, std::nullopt, token); });
    const QString besidePath = dir.filePath("shot redacted.png");
    EXPECT_EQ(beside,
              QJsonObject({{"status", "ok"}, {"path", besidePath}, {"note", "redacted 1 email"}}));
    const QImage redacted(besidePath);
    ASSERT_FALSE(redacted.isNull());
    EXPECT_EQ(redacted.size(), image.size());
    // QImage's comparison also looks at the pixel format, and a PNG may load in another format
    // than the canvas had. Without the conversion the images could differ for that reason alone,
    // and the check would pass with nothing covered.
    EXPECT_NE(redacted.convertToFormat(image.format()), image) << "nothing was covered";

    // "jpeg" and "JPG" are JPEG data, "PNG" is PNG; an extension of no image format the
    // application writes is refused and nothing is written.
    const QString unknown = dir.filePath("out.img");
    EXPECT_EQ(
        answerOf([&](auto token) { return redactFile(source, unknown, token); }).value("status"),
        "error");
    EXPECT_FALSE(QFile::exists(unknown));
    // The first bytes of the file are compared, so a file that has the right name but holds
    // another format fails.
    const struct {
        const char* name;
        QByteArray magic;
    } outputs[] = {
        {"out.jpeg", "\xFF\xD8\xFF"}, {"out.JPG", "\xFF\xD8\xFF"}, {"out.PNG", "\x89PNG"}};
    for (const auto& o : outputs) {
        const QString output = dir.filePath(o.name);
        const QJsonObject answer =
            answerOf([&](auto token) { return redactFile(source, output, token); });
        EXPECT_EQ(answer.value("path").toString(), output);
        QFile file(output);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << o.name;
        EXPECT_TRUE(file.readAll().startsWith(o.magic)) << o.name;
    }
}

TEST_F(URLCommandImagesTest, RedactReportsWhatItCouldNotDo) {
    // A picture with nothing to cover still yields a copy and an "ok"; only the note tells the
    // difference.
    const QString clean = write(canvas(QSize(200, 100)), "clean.png");
    EXPECT_EQ(answerOf([&](auto token) { return redactFile(clean, std::nullopt, token); }),
              QJsonObject({{"status", "ok"},
                           {"path", dir.filePath("clean redacted.png")},
                           {"note", "nothing sensitive found"}}));

    EXPECT_EQ(answerOf([&](auto token) {
                  return redactFile(dir.filePath("missing.png"), std::nullopt, token);
              }),
              QJsonObject({{"status", "error"}, {"message", "Can't read image"}}));

    const QJsonObject unwritable = answerOf([&](auto token) {
        return redactFile(clean, dir.filePath("no/such/folder/out.png"), token);
    });
    EXPECT_EQ(unwritable.value("status"), "error");
    // The message must say something, but its wording is left open, unlike the fixed text for an
    // unreadable image.
    EXPECT_FALSE(unwritable.value("message").toString().isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath("no/such/folder/out.png")));
}

// A redacted copy never takes the place of a file that is there, whatever it holds, and a
// private picture (reached directly or through a link) gives a private copy.
TEST_F(URLCommandImagesTest, RedactNeverReplacesAFileAndKeepsAPrivateSourcePrivate) {
    QImage photo(800, 600, QImage::Format_RGB32);
    photo.fill(QColor("#3A7D44"));
    const QString holiday = dir.filePath("holiday.jpg");
    ASSERT_TRUE(photo.save(holiday, "JPEG"));
    QImage text = canvas(QSize(640, 120));
    drawText(text, {"Mail jane.doe@example.com today"}, QPoint(20, 40), 28);
    const QString source = write(text, "mail.png");
    const QString beside = dir.filePath("mail redacted.png");
    QFile(beside).open(QIODevice::WriteOnly); // an empty file: still the user's

    // The first pass names an existing file as the output. The second names none, so the command
    // arrives at "mail redacted.png" by itself and finds that taken as well.
    for (const std::optional<QString>& output :
         {std::optional<QString>(holiday), std::optional<QString>()}) {
        const QString target = output.value_or(beside);
        QFile before(target);
        ASSERT_TRUE(before.open(QIODevice::ReadOnly));
        // The content is kept from before the command, so that even a file emptied or partly
        // written by a refused request would show.
        const QByteArray bytes = before.readAll();
        const QJsonObject answer =
            answerOf([&](auto token) { return redactFile(source, output, token); });
        EXPECT_EQ(answer.value("status"), "error") << target.toStdString();
        EXPECT_TRUE(answer.value("message").toString().contains("exists"))
            << answer.value("message").toString().toStdString();
        QFile after(target);
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_EQ(after.readAll(), bytes) << target.toStdString();
    }

    // Modes: a private source, directly and through a link, keeps its copy private; a
    // readable one gives the usual mode.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const QString secret = write(text, "secret.png");
    ASSERT_EQ(::chmod(QFile::encodeName(secret).constData(), 0600), 0);
    const QString link = dir.filePath("link.png");
    // A link has a mode of its own, which says nothing about the picture. To keep the copy private
    // the command must go by the file the link leads to.
    ASSERT_TRUE(QFile::link(secret, link));
    ASSERT_EQ(::chmod(QFile::encodeName(source).constData(), 0644), 0);
    // The expected mode is the source's mode less the bits the process masks. With a mask of 022,
    // for example, 0600 stays 0600 and 0644 stays 0644; with 077 the latter becomes 0600.
    const struct {
        QString source;
        QString output;
        mode_t mode;
    } modes[] = {
        {secret, dir.filePath("secret out.png"), 0600 & ~mask},
        {link, dir.filePath("link out.png"), 0600 & ~mask},
        {source, dir.filePath("open out.png"), 0644 & ~mask},
    };
    for (const auto& m : modes) {
        const QJsonObject answer =
            answerOf([&](auto token) { return redactFile(m.source, m.output, token); });
        ASSERT_EQ(answer.value("status"), "ok") << m.output.toStdString();
        struct stat info {};
        // lstat does not follow links, so the next check proves that the output itself is a
        // regular file and not a link to one.
        ASSERT_EQ(::lstat(QFile::encodeName(m.output).constData(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        // st_mode also holds the file type, so only the nine permission bits are compared.
        EXPECT_EQ(info.st_mode & 0777, m.mode) << m.output.toStdString();
    }
}

TEST_F(URLCommandImagesTest, DescribeFileWithoutAModelAnswersItsStatus) {
    const QString source = write(canvas(QSize(200, 100)), "page.png");
    EXPECT_EQ(answerOf([&](auto token) { return describeFile(source, token); }),
              QJsonObject({{"status", "error"}, {"message", "No on-device model is set up"}}));
    // No model is set up here either, so this answer shows that an unreadable file is reported
    // ahead of the missing model.
    EXPECT_EQ(
        answerOf([&](auto token) { return describeFile(dir.filePath("missing.png"), token); }),
        QJsonObject({{"status", "error"}, {"message", "Can't read image"}}));
}

TEST_F(URLCommandImagesTest, WorkWithoutItsRequestAnswersNothing) {
    const QString source = write(canvas(QSize(200, 100)), "page.png");
    const QString older = "unit-older-request";
    const CLIBridge::Token token = bridge.begin(older, std::nullopt);
    // A newer request replaces it before the work answers.
    bridge.begin("unit-newer-request", std::nullopt);
    // The token still belongs to the older request, which the bridge has already replaced when the
    // work starts.
    const QFuture<void> done = redactFile(source, std::nullopt, token);
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.isFinished(); }, 30000));
    // Losing its request does not cancel the work: the copy is written all the same. Only the
    // answer is dropped, and it must not land under the newer id either.
    EXPECT_TRUE(QFile::exists(dir.filePath("page redacted.png")));
    EXPECT_FALSE(QFile::exists(CLIBridge::resultsFolder() + "/" + older + ".json"));
    EXPECT_FALSE(QFile::exists(CLIBridge::resultsFolder() + "/unit-newer-request.json"));
}

} // namespace
