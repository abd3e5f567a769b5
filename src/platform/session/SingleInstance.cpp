/*
 * Passes the URLs of a later process to the one already running, over a Unix socket. A starting
 * process calls lockStartup(), then forward(), and goes on to listen() when no instance answers;
 * the lock is dropped there, after the socket is set up. forward() is plain blocking POSIX code
 * that needs no event loop. On the instance's side QLocalServer drives accept() and read() from
 * the event loop, and a message ends in at most one of the two signals. Both sides share the
 * folder test, the uid test and the socket path.
 */
#include "platform/session/SingleInstance.h"

#include "core/AppPaths.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// In bytes, 1 MiB: what read() lets a client pile up without sending a newline.
constexpr qint64 kMaxMessage = 1 << 20;

// The uid of the process at the other end of a connected local socket, or -1.
long peerUid(int fd) {
    struct ucred cred {};
    socklen_t length = sizeof cred;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0)
        return -1;
    return static_cast<long>(cred.uid);
}

// The runtime folder must be ours and closed to everyone else, or the socket in it could
// be someone else's.
bool folderIsPrivate(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    // One permission bit for group or others is enough to fail: 0700 passes, while 0750 & 077
    // leaves 050.
    return S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
}

QByteArray encode(const QStringList& urls) {
    QJsonObject message;
    if (urls.isEmpty())
        message.insert("reopen", true);
    else
        message.insert("urls", QJsonArray::fromStringList(urls));
    // Compact JSON has no raw newline, as one inside a string is escaped, so the newline added
    // here marks the end of the message for canReadLine().
    return QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n';
}

// Also true when the peer hung up or the socket has an error, which the following send() or recv()
// then reports. An interrupted wait starts again with the full timeout.
bool waitFor(int fd, short events, int timeoutMs) {
    pollfd p{fd, events, 0};
    int r;
    do {
        r = ::poll(&p, 1, timeoutMs);
    } while (r < 0 && errno == EINTR);
    return r > 0;
}

} // namespace

SingleInstance::SingleInstance() = default;
SingleInstance::~SingleInstance() = default;

QString SingleInstance::socketPath() {
    return AppPaths::runtimeFolder() + "/instance.socket";
}

bool SingleInstance::lockStartup() {
    // The lock is held as long as this object lives, so it stays in lock_ until listen() resets
    // it.
    lock_ = std::make_unique<QLockFile>(AppPaths::runtimeFolder() + "/instance.lock");
    return lock_->tryLock(5000);
}

QStringList SingleInstance::urlsFromArguments(const QStringList& arguments) {
    static const QRegularExpression scheme("^[A-Za-z][A-Za-z0-9+.-]*:");
    QStringList urls;
    for (const QString& arg : arguments) {
        if (arg.isEmpty() || arg.startsWith('-'))
            continue;
        if (scheme.match(arg).hasMatch())
            urls << arg;
        else
            urls << QUrl::fromLocalFile(QDir::current().absoluteFilePath(arg)).toString();
    }
    return urls;
}

SingleInstance::Forward SingleInstance::forward(const QStringList& urls, int timeoutMs) {
    // Nothing is sent through a folder open to others. listen() repeats the test and supplies the
    // error text.
    if (!folderIsPrivate(AppPaths::runtimeFolder()))
        return Forward::noInstance;
    const QByteArray path = QFile::encodeName(socketPath());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must leave one byte for its terminating zero, which the zeroed address already
    // holds.
    if (path.size() >= static_cast<qsizetype>(sizeof address.sun_path))
        return Forward::failed;
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return Forward::failed;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    // No socket file, or one that nobody listens on, leaves the caller free to become the
    // instance. Other errors don't prove that none is running.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return (errno == ENOENT || errno == ECONNREFUSED) ? Forward::noInstance : Forward::failed;
    // Checked before the URLs are sent; the -1 of a failed lookup matches no user and is refused
    // too.
    if (peerUid(fd) != static_cast<long>(getuid()))
        return Forward::failed;

    const QByteArray message = encode(urls);
    qsizetype sent = 0;
    while (sent < message.size()) {
        // The timeout bounds each wait, not the whole exchange.
        if (!waitFor(fd, POLLOUT, timeoutMs))
            return Forward::failed;
        // A send may take only part of the message, hence the loop. With MSG_NOSIGNAL a closed
        // peer gives an error instead of a SIGPIPE that would end the process.
        const ssize_t n = ::send(fd, message.constData() + sent,
                                 static_cast<size_t>(message.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return Forward::failed;
        sent += n;
    }
    char reply[3] = {};
    qsizetype got = 0;
    while (got < 3) {
        if (!waitFor(fd, POLLIN, timeoutMs))
            return Forward::failed;
        const ssize_t n = ::recv(fd, reply + got, static_cast<size_t>(3 - got), 0);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means the instance closed the connection before its three bytes were complete.
        if (n <= 0)
            return Forward::failed;
        got += n;
    }
    return std::memcmp(reply, "ok\n", 3) == 0 ? Forward::delivered : Forward::failed;
}

bool SingleInstance::listen(QString* error) {
    const QString folder = AppPaths::runtimeFolder();
    if (!folderIsPrivate(folder)) {
        if (error)
            *error = QString("%1 is not private to this user").arg(folder);
        lock_.reset();
        return false;
    }
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    server_->setMaxPendingConnections(16);
    // A socket file left by an instance that crashed: nobody answers on it (the start-up
    // lock says no instance is starting), so it is removed.
    QLocalServer::removeServer(socketPath());
    const bool ok = server_->listen(socketPath());
    if (!ok && error)
        *error = server_->errorString();
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection())
            accept(socket);
    });
    // Released after listen(), so that a process waiting in lockStartup() finds the socket ready
    // when it tries to forward.
    lock_.reset();
    return ok;
}

void SingleInstance::accept(QLocalSocket* socket) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (peerUid(static_cast<int>(socket->socketDescriptor())) != static_cast<long>(getuid())) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    // A client that never finishes its message is dropped.
    QTimer::singleShot(5000, socket, [socket] { socket->abort(); });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
    // Data that came before the connection to readyRead was made may raise no further signal, so
    // it is looked at once by hand.
    read(socket);
}

void SingleInstance::read(QLocalSocket* socket) {
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kMaxMessage)
            socket->abort();
        return;
    }
    const QByteArray line = socket->readLine(kMaxMessage);
    // Answered before the message is parsed and the signals run, so slow receivers don't use up
    // the client's timeout. "ok" thus means received, even for a line that turns out not to be
    // valid JSON and emits nothing.
    socket->write("ok\n");
    socket->flush();
    socket->disconnectFromServer();

    const QJsonObject message = QJsonDocument::fromJson(line).object();
    QStringList urls;
    for (const QJsonValue& value : message.value("urls").toArray())
        if (value.isString())
            urls << value.toString();
    if (!urls.isEmpty())
        Q_EMIT urlsReceived(urls);
    else if (message.value("reopen").toBool())
        Q_EMIT reopenRequested();
}
