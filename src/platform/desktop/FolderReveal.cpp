#include "platform/desktop/FolderReveal.h"

#include "platform/session/Processes.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>

namespace FolderReveal {

namespace {

// An opener still running after this long is showing what it opened.
constexpr int kOpenerSettleMs = 5000;

FolderOpener& opener() {
    static FolderOpener open;
    return open;
}

void openFolder(const QString& path, const Failed& failed) {
    const QString folderPath = QFileInfo(path).absolutePath();
    if (!QFileInfo(folderPath).isDir()) {
        if (failed)
            failed(QStringLiteral("The folder %1 no longer exists.").arg(folderPath));
        return;
    }
    const QUrl folder = QUrl::fromLocalFile(folderPath);
    if (opener()) {
        opener()(folder);
        return;
    }
    // xdg-open's exit status says whether anything could open the folder; it is known only
    // once it ends, so the wait is a worker's.
    Processes::succeeds(QStringLiteral("xdg-open"), {folderPath}, kOpenerSettleMs)
        .then(qApp, [folderPath, failed](bool opened) {
            if (!opened && failed)
                failed(QStringLiteral("No file manager could open %1.").arg(folderPath));
        });
}

} // namespace

void setFolderOpener(FolderOpener open) {
    opener() = std::move(open);
}

void reveal(const QString& path, Failed failed) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openFolder(absolute, failed);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // The items as file URIs, and no start-up notification id.
    call << QStringList{QUrl::fromLocalFile(absolute).toString(QUrl::FullyEncoded)} << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000), qApp);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, qApp,
                     [absolute, failed](QDBusPendingCallWatcher* w) {
                         if (w->isError())
                             openFolder(absolute, failed);
                         w->deleteLater();
                     });
}

} // namespace FolderReveal
