// vistrel:// commands sent to the running application through a second `vistrel` process,
// answered in cli/<id>.json: recognition, redaction, description, library search, request
// ids, the fall-back to actions, and what is ignored.
#include "history/HistoryIndexFile.h"
#include "support/E2ESession.h"
#include "support/RecognitionFixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>
#include <QUrl>
#include <gtest/gtest.h>

using namespace RecognitionFixtures;

namespace {

class URLCommandsE2E : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs on a session that
    // did not start.
    void SetUp() override { ASSERT_TRUE(session.ok()) << session.error().toStdString(); }

    // Kept out of SetUp so that a test can first write files the application is to find, as the
    // search test does with its index.
    void launch() { ASSERT_TRUE(session.launch()) << session.appOutput().toStdString(); }

    QString cliFolder() const { return session.dataHome() + "/Vistrel/cli"; }
    QString library() const { return session.dataHome() + "/Vistrel/History"; }

    // The exit code covers just the sending process. What the command did has to be read from an
    // answer, an event or the index.
    void send(const QString& url) {
        EXPECT_EQ(session.sendUrl(url).exitCode, 0) << url.toStdString();
    }

    // Polls every 20 ms until the timeout. A file that is missing, or does not yet parse as a JSON
    // object, counts as not ready, so a partly written answer is read again instead of being
    // returned.
    std::optional<QJsonObject> waitForAnswer(const QString& id, int timeoutMs = 20000) const {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            QFile file(cliFolder() + "/" + id + ".json");
            if (file.open(QIODevice::ReadOnly)) {
                const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
                if (doc.isObject())
                    return doc.object();
            }
            QThread::msleep(20);
        }
        return std::nullopt;
    }

    // Sends `command` with a new request id and waits for its answer.
    QJsonObject ask(const QString& command) {
        // Counts up before use and pads to four digits, so the first id of a test is e2e-url-0001.
        // Ids must not repeat within a session, or waitForAnswer would return the older answer at
        // once.
        const QString id = QStringLiteral("e2e-url-%1").arg(++serial_, 4, 10, QChar('0'));
        send(command + (command.contains('?') ? "&" : "?") + "request=" + id);
        const auto answer = waitForAnswer(id);
        EXPECT_TRUE(answer) << command.toStdString();
        // ASSERT_ macros need a void function, so a timeout is recorded above as a non-fatal
        // failure and the caller compares against an empty object.
        return answer.value_or(QJsonObject());
    }

    // Keeps the slashes but encodes characters such as spaces, "&" and "?", which could otherwise
    // split the query: "/a b.png" becomes "/a%20b.png".
    QString fileArgument(const QString& path) const {
        return QString::fromLatin1(QUrl::toPercentEncoding(path, "/"));
    }

    // A name may include a subfolder, but the folder must already exist because QImage::save does
    // not create it.
    QString writeImage(const QImage& image, const QString& name) {
        const QString path = session.root() + "/" + name;
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }

    bool performed(const QString& action) const {
        for (const QJsonObject& e : session.events("perform"))
            if (e.value("action").toString() == action)
                return true;
        return false;
    }

    E2ESession session;
    int serial_ = 0;
};

TEST_F(URLCommandsE2E, FileCommandsAnswerThroughTheBridge) {
    launch();
    QImage image = canvas(QSize(640, 200));
    // The answer is expected to give the code's payload first, then the printed line, joined by a
    // newline.
    drawImage(image, qrCode("hello-qr"), QPoint(10, 10));
    drawText(image, {"Invoice total 42 dollars"}, QPoint(200, 60), 24);
    const QString coded = writeImage(image, "coded.png");

    EXPECT_EQ(ask("vistrel://ocr-file?filepath=" + fileArgument(coded)),
              QJsonObject({{"status", "ok"}, {"text", "hello-qr\nInvoice total 42 dollars"}}));

    const QString broken = session.root() + "/broken.png";
    // Opening for writing creates an empty file, and the temporary closes it at once. The path
    // therefore exists but holds no image data.
    QFile(broken).open(QIODevice::WriteOnly);
    EXPECT_EQ(ask("vistrel://ocr-file?filepath=" + fileArgument(broken)),
              QJsonObject({{"status", "error"}, {"message", "Can't read image"}}));

    // Redaction without an output writes "<name> redacted.png" beside the source.
    QDir().mkpath(session.root() + "/dir");
    QImage mail = canvas(QSize(640, 120));
    drawText(mail, {"Mail jane.doe@example.com today"}, QPoint(20, 40), 28);
    const QString shot = writeImage(mail, "dir/shot.png");
    const QString redacted = session.root() + "/dir/shot redacted.png";
    EXPECT_EQ(ask("vistrel://redact?filepath=" + fileArgument(shot)),
              QJsonObject({{"status", "ok"}, {"path", redacted}, {"note", "redacted 1 email"}}));
    // An unreadable file would load as a null image of size 0×0, so this also proves that the
    // output can be decoded.
    EXPECT_EQ(QImage(redacted).size(), mail.size());

    // No model server is set up in the session.
    EXPECT_EQ(ask("vistrel://describe-file?filepath=" + fileArgument(coded)),
              QJsonObject({{"status", "error"}, {"message", "No on-device model is set up"}}));
}

TEST_F(URLCommandsE2E, InvalidRequestIdsGiveNoAnswerFile) {
    launch();
    const QString coded = writeImage(canvas(QSize(100, 60)), "blank.png");
    const QString command = "vistrel://ocr-file?filepath=" + fileArgument(coded) + "&request=";
    // The first id has seven letters; the other two have nine characters, with an underscore or a
    // dot among them.
    for (const char* id : {"abcdefg", "abcd_efgh", "abcd.efgh"})
        send(command + id);
    // Commands run in order: once a later one is answered, the earlier ones are done.
    EXPECT_EQ(ask("vistrel://ocr-file?filepath=" + fileArgument(coded)),
              QJsonObject({{"status", "ok"}, {"text", ""}}));
    // Compares the whole folder, so a file left under any other name fails too.
    EXPECT_EQ(QDir(cliFolder()).entryList(QDir::Files), QStringList({"e2e-url-0001.json"}));
}

TEST_F(URLCommandsE2E, SearchFoldsItsQueryAndAnswersTheNewestFifty) {
    // A library of 55 indexed items, newest first; one of them holds "uber".
    QList<HistoryItem> items;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < 55; ++i) {
        HistoryItem item;
        item.id = QUuid::createUuid();
        // Item 0 is one minute old and item 54 is 55 minutes old, so the list order is the
        // expected newest-first order.
        item.date = now.addSecs(-60 * (i + 1));
        item.kind = CaptureKind::area;
        item.fileName = item.id.toString(QUuid::WithoutBraces).toUpper() + ".png";
        item.pixelWidth = item.pixelHeight = 10;
        item.ocrText = i == 7 ? QStringLiteral("a note about uber pricing")
                              : QStringLiteral("plain text %1").arg(i);
        item.indexed = true;
        items << item;
    }
    QDir().mkpath(library());
    HistoryIndexFile index(library() + "/index.json");
    ASSERT_TRUE(index.write(items));
    launch();

    // %C3%9C is "Ü" in UTF-8. The query "Über" must match "uber", which takes ignoring both case
    // and the diacritic.
    const QJsonObject found = ask("vistrel://search?q=%C3%9Cber");
    EXPECT_EQ(found.value("status"), "ok");
    const QJsonArray results = found.value("results").toArray();
    ASSERT_EQ(results.size(), 1);
    const QJsonObject hit = results[0].toObject();
    EXPECT_EQ(hit.value("path").toString(), library() + "/" + items[7].fileName);
    EXPECT_EQ(hit.value("title"), "Area");
    EXPECT_EQ(hit.value("kind"), "area");
    EXPECT_EQ(hit.value("date").toString(), HistoryItem::formatDate(items[7].date));
    EXPECT_TRUE(hit.value("snippet").toString().contains("uber"))
        << hit.value("snippet").toString().toStdString();

    // Without a query the newest fifty come back: items 0 to 49 in order, leaving out the five
    // oldest.
    const QJsonArray all = ask("vistrel://search").value("results").toArray();
    ASSERT_EQ(all.size(), 50);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(all[i].toObject().value("path").toString(), library() + "/" + items[i].fileName);
}

TEST_F(URLCommandsE2E, AnImportedImageIsFoundBySearchOnceIndexed) {
    launch();
    QImage picture = canvas(QSize(900, 200));
    drawText(picture, {"Ferry tickets for Galapagos"}, QPoint(30, 50), 36);
    send("vistrel://add-quick-access-overlay?filepath=" +
         fileArgument(writeImage(picture, "import.png")));

    // Nothing asks for the import to be indexed: the library does it by itself. The test
    // waits on the item's indexed state in the saved library index.
    QElapsedTimer clock;
    clock.start();
    std::optional<HistoryItem> imported;
    while (clock.elapsed() < 60000) {
        const QList<HistoryItem> items = HistoryIndexFile(library() + "/index.json").read();
        // The size is checked first, so items[0] is not touched while the list is still empty.
        if (items.size() == 1 && items[0].isIndexed()) {
            imported = items[0];
            break;
        }
        QThread::msleep(50);
    }
    ASSERT_TRUE(imported) << "the imported item was never indexed";
    EXPECT_EQ(imported->kind, CaptureKind::imported);

    const QJsonArray results = ask("vistrel://search?q=galapagos").value("results").toArray();
    // The recognised text is printed on failure, which tells a misread picture from a search that
    // missed.
    ASSERT_EQ(results.size(), 1) << imported->ocrText.value_or("").toStdString();
    const QJsonObject hit = results[0].toObject();
    EXPECT_EQ(hit.value("path").toString(), library() + "/" + imported->fileName);
    EXPECT_TRUE(hit.value("snippet").toString().contains("Galapagos"))
        << hit.value("snippet").toString().toStdString();
}

TEST_F(URLCommandsE2E, HostsWithoutACommandFallBackToActionsOrNothing) {
    launch();
    for (const char* url : {"vistrel://Record-G-I-F", "vistrel://pin", "vistrel://record-g-i-f",
                            "vistrel://open-settings?page=library", "vistrel://open-annotate"})
        send(url);
    // This action belongs to the last URL sent, so the earlier ones have been handled by the time
    // the lists below are read.
    ASSERT_TRUE(session.waitForEvent("perform", 10000, [](const QJsonObject& e) {
        return e.value("action").toString() == "openAnnotate";
    }));
    QStringList actions;
    for (const QJsonObject& e : session.events("perform"))
        actions << e.value("action").toString();
    // The full list is compared: the two spellings of record-g-i-f give a single recordGIF, and
    // pin without a file gives no action.
    EXPECT_EQ(actions, QStringList({"recordGIF", "openAnnotate"}));
    QStringList commands;
    for (const QJsonObject& e : session.events("url-command"))
        commands << e.value("command").toString();
    EXPECT_EQ(commands, QStringList({"open-settings"}));
    const auto settings = session.waitForEvent("settings-shown");
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->value("page"), "library");
}

TEST_F(URLCommandsE2E, ImagesBecomeCardsAndPins) {
    launch();
    const QString image = writeImage(canvas(QSize(320, 200), Qt::darkCyan), "card.png");
    send("vistrel://add-quick-access-overlay?filepath=" + fileArgument(image));
    EXPECT_TRUE(session.waitForEvent("card-shown", 10000));
    // The image is in the library as an imported item.
    QElapsedTimer clock;
    clock.start();
    QList<HistoryItem> items;
    // The card may appear before the index is saved, so the index is polled separately.
    while (items.isEmpty() && clock.elapsed() < 10000) {
        items = HistoryIndexFile(library() + "/index.json").read();
        QThread::msleep(20);
    }
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].kind, CaptureKind::imported);
    EXPECT_EQ(QSize(items[0].pixelWidth, items[0].pixelHeight), QSize(320, 200));

    // With a file path the same host shows a pin, whereas the bare form in the test above performs
    // nothing.
    send("vistrel://pin?filepath=" + fileArgument(image));
    EXPECT_TRUE(session.waitForEvent("pin-shown", 10000));
}

} // namespace
