#pragma once

#include <QObject>
#include <QStringList>
#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;

// One Vistrel per user. A second process hands its URLs and files (or a "reopen" when it
// has none) to the running instance over a local socket in the user's private runtime
// folder and exits. Both ends check that the peer runs as the same user.
//
// Protocol: the client writes one JSON object and a newline, {"urls": [...]} or
// {"reopen": true}; the instance answers "ok\n".
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Forward { delivered, noInstance, failed };

    SingleInstance();
    ~SingleInstance() override;

    // Serialises start-up between processes: held from the forward attempt until the
    // instance listens, so two processes started together never both become the instance.
    bool lockStartup();

    // Second process: sends `urls` (empty = reopen) to the running instance.
    Forward forward(const QStringList& urls, int timeoutMs = 2000);

    // Running instance: listens for later processes and releases the start-up lock.
    bool listen(QString* error = nullptr);

    // The texts a second process forwards: URLs as given, files as absolute file URLs.
    // Options ("-x", "--flag") are not forwarded.
    static QStringList urlsFromArguments(const QStringList& argumentsAfterProgram);

    static QString socketPath();

Q_SIGNALS:
    void urlsReceived(const QStringList& urls);
    void reopenRequested();

private:
    void accept(QLocalSocket* socket);
    void read(QLocalSocket* socket);

    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
};
