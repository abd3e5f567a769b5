#pragma once

#include "platform/ai/LanguageModel.h"

#include <QThread>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QNetworkAccessManager;
template <typename T> class QPromise;

// LanguageModel over Qt Network. Every request runs on the thread "Vistrel.ai": the host name
// is resolved there and must give loopback addresses only, and the connection goes to the
// checked address with no proxy and no redirects. The finding of the last check is kept for
// a short while, so status() stays cheap.
class LocalModelServer final : public LanguageModel {
public:
    LocalModelServer();
    ~LocalModelServer() override;

    ModelStatus status(const QString& server) override;
    QFuture<ModelStatus> currentStatus(const QString& server) override;
    QFuture<QString> respond(const ModelStatus& status, const ModelRequest& request) override;

    static constexpr int kCheckMilliseconds = 5000;
    static constexpr int kReplyMilliseconds = 120000;
    static constexpr qint64 kFreshMilliseconds = 15000;
    static constexpr qint64 kMaxReplyBytes = 8 << 20;

private:
    using Done = std::function<void(const QByteArray& body, const QString& error)>;

    // The states that need no network: no address, or one that is refused outright.
    static std::optional<ModelStatus> settledWithoutNetwork(const QString& server);
    // Under mutex_: the running or a new check of `server`.
    QFuture<ModelStatus> checkLocked(const QString& server);
    // On the worker thread.
    void runCheck(const QString& server, const std::shared_ptr<QPromise<ModelStatus>>& promise);
    void finishCheck(const QString& server, const ModelStatus& status,
                     const std::shared_ptr<QPromise<ModelStatus>>& promise);
    void fetch(const QUrl& url, const std::optional<QByteArray>& body, int limitMs, Done done);
    QNetworkAccessManager& network();

    QThread thread_;
    QObject* worker_;
    QNetworkAccessManager* network_ = nullptr; // made and used on thread_ only

    std::mutex mutex_;
    QString checkedServer_;
    std::optional<ModelStatus> found_;
    qint64 foundAt_ = 0;
    std::optional<QFuture<ModelStatus>> pending_;
    QString pendingServer_;
};
