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

void openFolder(const QString& path) {
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(path).absolutePath());
    if (opener())
        opener()(folder);
    else
        QDesktopServices::openUrl(folder);
}

} // namespace

void setFolderOpener(FolderOpener open) {
    opener() = std::move(open);
}

void reveal(const QString& path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openFolder(absolute);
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
                     [absolute](QDBusPendingCallWatcher* w) {
                         if (w->isError())
                             openFolder(absolute);
                         w->deleteLater();
                     });
}

} // namespace FolderReveal
