// Revealing a file: the file manager's ShowItems call on the session bus, and the folder
// opened instead when no file manager answers. Runs against a private bus of its own.
#include "platform/desktop/FolderReveal.h"
#include "platform/session/Processes.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A stand-in file manager that records what it was asked to show.
class FakeFileManager : public QDBusVirtualObject {
public:
    QStringList shown;

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() != "ShowItems" || message.arguments().size() != 2)
            return false;
        shown += message.arguments().first().toStringList();
        connection.send(message.createReply());
        return true;
    }
};

TEST(FolderRevealTest, AsksTheFileManagerElseOpensTheFolder) {
    QProcess daemon;
    daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address"});
    if (!daemon.waitForStarted(5000) || !daemon.waitForReadyRead(5000))
        GTEST_SKIP() << "no dbus-daemon";
    const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
    // The process's session bus is the private one from here on.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());

    QList<QUrl> opened;
    FolderReveal::setFolderOpener([&opened](const QUrl& folder) { opened << folder; });
    QTemporaryDir dir;
    const QString file = dir.filePath("Shot 1.png");

    // No file manager on the bus: the folder opens.
    FolderReveal::reveal(file);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, 5000));
    EXPECT_EQ(opened.first(), QUrl::fromLocalFile(dir.path()));

    // With one, it is asked to show the file and nothing else opens.
    QDBusConnection service = QDBusConnection::connectToBus(address, "fake-file-manager");
    FakeFileManager manager;
    ASSERT_TRUE(service.registerVirtualObject("/org/freedesktop/FileManager1", &manager));
    ASSERT_TRUE(service.registerService("org.freedesktop.FileManager1"));
    opened.clear();
    FolderReveal::reveal(file);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !manager.shown.isEmpty(); }, 5000));
    ASSERT_EQ(manager.shown.size(), 1);
    EXPECT_EQ(manager.shown.first(), "file://" + dir.path() + "/Shot%201.png") << "an encoded URI";
    QTest::qWait(50);
    EXPECT_TRUE(opened.isEmpty());

    QDBusConnection::disconnectFromBus("fake-file-manager");
    FolderReveal::setFolderOpener(nullptr);
    daemon.kill();
    daemon.waitForFinished();
}

} // namespace

TEST(FolderRevealTest, AFolderThatIsGoneIsReportedInsteadOfOpened) {
    QList<QUrl> opened;
    FolderReveal::setFolderOpener([&opened](const QUrl& folder) { opened << folder; });
    QString reason;
    FolderReveal::reveal("/no/such/folder/Shot.png", [&](const QString& why) { reason = why; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return !reason.isEmpty(); }, 8000));
    FolderReveal::setFolderOpener({});
    EXPECT_TRUE(reason.contains("/no/such/folder")) << reason.toStdString();
    EXPECT_TRUE(opened.isEmpty());
}

namespace {

// A folder on PATH alone holding an `xdg-open` that ends with `status` (none: no opener).
struct FakeOpener {
    explicit FakeOpener(std::optional<int> status) {
        if (status) {
            QFile script(bin.filePath("xdg-open"));
            EXPECT_TRUE(script.open(QIODevice::WriteOnly));
            script.write(QStringLiteral("#!/bin/sh\nexit %1\n").arg(*status).toUtf8());
            script.close();
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        qputenv("PATH", QFile::encodeName(bin.path()));
    }
    ~FakeOpener() { qputenv("PATH", path); }
    QTemporaryDir bin;
    QByteArray path = qgetenv("PATH");
};

} // namespace

// The opener's exit status decides: 0 opened, anything else (or no opener) did not; one that
// stays in the foreground past the settling time has opened what it shows.
TEST(FolderRevealTest, AProgramSucceedsOnlyWithStatusZeroOrByStillRunning) {
    const struct {
        std::optional<int> status;
        bool succeeds;
    } cases[] = {{0, true}, {3, false}, {1, false}, {std::nullopt, false}};
    for (const auto& c : cases) {
        FakeOpener opener(c.status);
        QFuture<bool> run = Processes::succeeds("xdg-open", {"/tmp"}, 60000);
        run.waitForFinished();
        EXPECT_EQ(run.result(), c.succeeds) << c.status.value_or(-1);
    }
    QFuture<bool> staying = Processes::succeeds("/bin/sleep", {"3"}, 100);
    staying.waitForFinished();
    EXPECT_TRUE(staying.result());
}

// Without a file manager on the bus and with an opener that fails, the reveal says so.
TEST(FolderRevealTest, AFolderNothingCanOpenIsReported) {
    for (const std::optional<int> status : {std::optional<int>(4), std::optional<int>()}) {
        FakeOpener opener(status);
        QTemporaryDir dir;
        QString reason;
        FolderReveal::reveal(dir.filePath("Shot.png"), [&](const QString& why) { reason = why; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return !reason.isEmpty(); }, 15000));
        EXPECT_EQ(reason, "No file manager could open " + dir.path() + ".");
    }
}
