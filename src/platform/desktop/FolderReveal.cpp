#include "platform/desktop/FolderReveal.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>

namespace FolderReveal {

namespace {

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
    if (opener())
        opener()(folder);
    else if (!QDesktopServices::openUrl(folder) && failed)
        failed(QStringLiteral("No file manager could open %1.").arg(folderPath));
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
