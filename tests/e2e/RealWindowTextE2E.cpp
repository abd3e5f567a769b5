// Text recognition on real X11 clients under Xvfb at 1920×1080, through the running
// application: Capture Text over an xedit window (scroll bar, cursor box, frame) copies each of
// its lines once, a full-screen capture of an xterm is found by a library search for a word it
// shows, and redacting a capture of xedit hides the e-mail address, phone number, card number
// and key it shows, which a second reading of the redacted file confirms.
#include "history/HistoryIndexFile.h"
#include "support/E2ESession.h"
#include "support/ScreenFixtures.h"
#include "support/TestPaths.h"
#include "support/WindowFixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRect>
#include <QSettings>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <gtest/gtest.h>
#include <iostream>

namespace {

class RealWindowTextE2E : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(session.ok()) << session.error().toStdString(); }

    void launch() {
        QDir().mkpath(QFileInfo(session.settingsFile()).path());
        QSettings settings(session.settingsFile(), QSettings::IniFormat);
        settings.setValue("afterCaptureShowOverlay", false);
        settings.setValue("playSound", false);
        settings.sync();
        ASSERT_TRUE(session.launch()) << session.appOutput().toStdString();
    }

    QString library() const { return session.dataHome() + "/Vistrel/History"; }

    // Copies `file` of tests/fixtures/windows into the session's folder as `name`.
    QString fixture(const QString& file, const QString& name) {
        const QString copy = session.root() + "/" + name;
        QFile::remove(copy);
        EXPECT_TRUE(QFile::copy(TestPaths::sourceDir() + "/fixtures/windows/" + file, copy));
        return copy;
    }

    // Opens `file` of tests/fixtures/windows (copied, under `name`) in xedit.
    QRect openInXedit(const QString& file, const QString& name, const QString& geometry) {
        return openWindow("xedit", {"-geometry", geometry, fixture(file, name)}, "xedit");
    }

    // Starts `program` and waits until its window titled `title` shows its text. Returns the
    // window's rectangle on the screen, without the window manager's frame.
    QRect openWindow(const QString& program, const QStringList& args, const QString& title) {
        EXPECT_TRUE(
            client.start(program, args, session.environment(), session.root() + "/client.log"));
        const auto found = session.run(
            "xdotool", {"search", "--sync", "--onlyvisible", "--name", "^" + title + "$"}, 15000);
        const QString id = QString::fromUtf8(found.out).split('\n').value(0).trimmed();
        EXPECT_FALSE(id.isEmpty()) << "no window " << title.toStdString();
        if (id.isEmpty() || !session.waitForViewable(id))
            return {};
        EXPECT_TRUE(waitForText(id));
        // Where the client lies on the screen, inside the window manager's frame.
        QRect rect;
        const auto info = session.run("xwininfo", {"-id", id});
        for (const QString& line : QString::fromUtf8(info.out).split('\n')) {
            const int value = line.section(':', 1).trimmed().toInt();
            if (line.contains("Absolute upper-left X:"))
                rect.moveLeft(value);
            else if (line.contains("Absolute upper-left Y:"))
                rect.moveTop(value);
            else if (line.trimmed().startsWith("Width:"))
                rect.setWidth(value);
            else if (line.trimmed().startsWith("Height:"))
                rect.setHeight(value);
        }
        return rect;
    }

    // A client paints after it is mapped: grabs the window (through the application's own
    // window capture, in the shot driver) until its lower half, where the file's lines are,
    // holds dark text and two grabs in a row agree.
    bool waitForText(const QString& id) {
        const QString shot = session.root() + "/painted.png";
        QImage previous;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 15000) {
            const auto grabbed =
                session.run(TestPaths::driverDir() + "/driver_WindowShotDriver", {id, shot});
            const QImage image = QImage(shot).convertToFormat(QImage::Format_Grayscale8);
            if (grabbed.exitCode == 0 && !image.isNull()) {
                int dark = 0;
                for (int y = image.height() / 2; y < image.height(); ++y)
                    for (int x = 0; x < image.width(); ++x)
                        dark += image.constScanLine(y)[x] < 96;
                if (dark > 500 && image == previous)
                    return true;
                previous = image;
            }
            QThread::msleep(50);
        }
        return false;
    }

    std::optional<QJsonObject> ask(const QString& command, int timeoutMs = 60000) {
        const QString id = QStringLiteral("e2e-real-%1").arg(++serial_, 4, 10, QChar('0'));
        EXPECT_EQ(session.sendUrl(command + (command.contains('?') ? "&" : "?") + "request=" + id)
                      .exitCode,
                  0)
            << command.toStdString();
        return session.waitForAnswer(id, timeoutMs);
    }

    static QString fileArgument(const QString& path) {
        return QString::fromLatin1(QUrl::toPercentEncoding(path, "/"));
    }

    // The library's only item once it is indexed.
    std::optional<HistoryItem> indexedItem() const {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 60000) {
            const QList<HistoryItem> items = HistoryIndexFile(library() + "/index.json").read();
            if (items.size() == 1 && items[0].isIndexed())
                return items[0];
            QThread::msleep(50);
        }
        return std::nullopt;
    }

    void xdo(const QStringList& args) {
        EXPECT_EQ(session.xdotool(args).exitCode, 0) << args.join(' ').toStdString();
    }

    // The window's ground truth as a fixture window (its lines only).
    static WindowFixtures::Window truth(const QString& name) {
        for (const WindowFixtures::Window& window : WindowFixtures::all())
            if (window.name == name)
                return window;
        return {};
    }

    E2ESession session{[] {
        E2EOptions options;
        options.screen = QSize(1920, 1080);
        options.trayHost = false;
        return options;
    }()};
    ChildProcess client;
    int serial_ = 0;
};

TEST_F(RealWindowTextE2E, CaptureTextOverXeditCopiesEachLineOnce) {
    launch();
    const QRect window = openInXedit("report.in", "report.txt", "640x300+60+60");
    ASSERT_FALSE(window.isEmpty());

    const QString id = "e2e-real-text";
    ASSERT_EQ(session.sendUrl("vistrel://capture-text?request=" + id).exitCode, 0);
    ASSERT_TRUE(session.waitForEvent("window-opened", 10000, [](const QJsonObject& e) {
        return e.value("window") == "selection-overlay";
    }));
    ASSERT_TRUE(session.waitForInputHeld());
    // The file's first six lines with the scroll bar beside them, as a user drags over them:
    // at this geometry they lie from 129 to 251 pixels below the client's top, 22 apart.
    const QPoint from = window.topLeft() + QPoint(0, 125),
                 to = window.topLeft() + QPoint(window.width() - 1, 256);
    xdo({"mousemove", QString::number(from.x()), QString::number(from.y())});
    xdo({"mousedown", "1"});
    for (int step = 1; step <= 4; ++step)
        xdo({"mousemove", QString::number(from.x() + (to.x() - from.x()) * step / 4),
             QString::number(from.y() + (to.y() - from.y()) * step / 4)});
    xdo({"mouseup", "1"});
    const auto answer = session.waitForAnswer(id, 60000);
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->value("status").toString(), "ok")
        << QJsonDocument(*answer).toJson().toStdString();
    const QString text = answer->value("text").toString();
    if (text.isEmpty()) {
        // What the application went through, for a run that read nothing.
        for (const QJsonObject& event : session.events())
            std::cout << QJsonDocument(event).toJson(QJsonDocument::Compact).toStdString() << "\n";
    }
    EXPECT_EQ(QString::fromUtf8(session.clipboard().out), text);

    const WindowFixtures::Window shown = truth("xedit-scrollbar");
    ASSERT_FALSE(shown.lines.isEmpty());
    const WindowFixtures::Tally tally = WindowFixtures::tally(shown, text);
    EXPECT_TRUE(tally.repeated.isEmpty())
        << "read twice: " << tally.repeated.join(' ').toStdString() << "\n"
        << text.toStdString();
    // Each of the file's lines is copied once, as one line: exactly one copied line holds its
    // words, but for one (the text cursor's inverted box hides the letter under it).
    const QStringList copied = text.split('\n');
    const auto words = [](const QString& line) {
        QStringList result;
        for (const QString& w : ScreenFixtures::wordsOf(line))
            if (w.size() >= 3)
                result << w;
        return result;
    };
    const qsizetype first = shown.lines.indexOf("Quarterly Report - Project Falcon");
    ASSERT_GE(first, 0);
    for (const QString& line : shown.lines.mid(first, 6)) {
        const QStringList wanted = words(line);
        const auto holds = [&](const QString& candidate) {
            const QStringList there = words(candidate);
            return std::count_if(wanted.begin(), wanted.end(), [&](const QString& w) {
                       return there.contains(w);
                   }) >= wanted.size() - 1;
        };
        EXPECT_EQ(std::count_if(copied.begin(), copied.end(), holds), 1)
            << line.toStdString() << "\nin:\n"
            << text.toStdString();
    }
}

TEST_F(RealWindowTextE2E, ALibrarySearchFindsAWordOfACapturedWindow) {
    launch();
    // A terminal showing the file: its lines start at the window's left edge, beside the frame.
    const QString report = fixture("report.in", "report.txt");
    ASSERT_FALSE(
        openWindow("xterm",
                   {"-T", "report", "-geometry", "90x40+60+60", "-hold", "-e", "cat", report},
                   "report")
            .isEmpty());
    const auto captured = ask("vistrel://capture-fullscreen");
    ASSERT_TRUE(captured);
    EXPECT_EQ(captured->value("status").toString(), "ok");

    // The library indexes the capture by itself; the search waits for that.
    const std::optional<HistoryItem> item = indexedItem();
    ASSERT_TRUE(item) << "the capture was never indexed";
    const auto found = ask("vistrel://search?q=invoice");
    ASSERT_TRUE(found);
    const QJsonArray results = found->value("results").toArray();
    ASSERT_EQ(results.size(), 1) << item->ocrText.value_or("").toStdString();
    EXPECT_EQ(results[0].toObject().value("path").toString(), library() + "/" + item->fileName);
    EXPECT_TRUE(results[0].toObject().value("snippet").toString().contains("Invoice number 20417"))
        << results[0].toObject().value("snippet").toString().toStdString();
}

TEST_F(RealWindowTextE2E, RedactHidesEveryKindOnAnXeditCapture) {
    launch();
    const QRect window = openInXedit("contacts.in", "contacts.txt", "760x260+60+60");
    ASSERT_FALSE(window.isEmpty());
    const QString shot = session.root() + "/contacts.png";
    const auto captured = ask("vistrel://capture-fullscreen?output=" + fileArgument(shot));
    ASSERT_TRUE(captured);
    ASSERT_EQ(captured->value("path").toString(), shot);

    const QString redacted = session.root() + "/contacts redacted.png";
    const auto done = ask("vistrel://redact?filepath=" + fileArgument(shot));
    ASSERT_TRUE(done);
    EXPECT_EQ(*done, QJsonObject({{"status", "ok"},
                                  {"path", redacted},
                                  {"note", "redacted 1 email, 1 phone number, 1 card number, "
                                           "1 secret"}}))
        << QJsonDocument(*done).toJson().toStdString();

    // A second reading of both files: the redacted one keeps the plain lines and has lost
    // every character of what was found.
    const auto before = ask("vistrel://ocr-file?filepath=" + fileArgument(shot));
    const auto after = ask("vistrel://ocr-file?filepath=" + fileArgument(redacted));
    ASSERT_TRUE(before && after);
    const QString original = before->value("text").toString();
    const QString left = after->value("text").toString();
    EXPECT_TRUE(original.contains("4111 1111 1111 1111")) << original.toStdString();
    EXPECT_TRUE(left.contains("Support contact for the Falcon rollout")) << left.toStdString();
    EXPECT_TRUE(left.contains("Invoice number 20417")) << left.toStdString();
    QString digits;
    for (const QChar c : left)
        if (c.isDigit())
            digits += c;
    for (const char* gone : {"jane", "example.com", "415", "0132", "sk-live", "9f8a", "1b0c"})
        EXPECT_FALSE(left.contains(gone)) << gone << " is still readable:\n" << left.toStdString();
    for (const char* gone : {"4111", "1111"})
        EXPECT_FALSE(digits.contains(gone)) << "card digits are still readable:\n"
                                            << left.toStdString();
    const QImage a = QImage(shot).convertToFormat(QImage::Format_RGB32);
    const QImage b = QImage(redacted).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(a.copy(0, window.bottom() + 40, a.width(), a.height() - window.bottom() - 40),
              b.copy(0, window.bottom() + 40, b.width(), b.height() - window.bottom() - 40))
        << "nothing below the window changes";
}

} // namespace
