/*
 * Keeps a short-lived finding about a model server and sends it prompts, with the network work on
 * one worker thread. status() and currentStatus() first settle what needs no network, then use the
 * finding under mutex_ or start a check, which passes through runCheck, fetch and finishCheck on
 * the worker. respond() doesn't consult the finding: it uses the endpoint and model in the
 * ModelStatus it is given, so a successful check must come first. Results travel back to the
 * callers through promises.
 */
#include "platform/ai/LocalModelServer.h"

#include "core/UserError.h"
#include "platform/ai/ChatCompletion.h"
#include "platform/ai/ModelServerAddress.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QHostInfo>
#include <QImageWriter>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPromise>
#include <QTimer>

namespace {

// Steady time for the age of a finding, unaffected by changes to the system clock.
qint64 monotonicMs() {
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

// Empty when encoding fails; requestBody then sends the prompt without a picture.
QByteArray pngOf(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    return writer.write(image) ? bytes : QByteArray();
}

// Shared because a QPromise can't be copied, while the std::function callbacks that hold it must
// be copyable.
template <typename T> std::shared_ptr<QPromise<T>> startedPromise() {
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    return promise;
}

} // namespace

std::unique_ptr<LanguageModel> LanguageModel::create() {
    return std::make_unique<LocalModelServer>();
}

LocalModelServer::LocalModelServer()
    : worker_(new QObject) {
    thread_.setObjectName(QStringLiteral("Vistrel.ai"));
    worker_->moveToThread(&thread_);
    // The deletion runs as the thread ends, so the worker and the network manager it owns are
    // destroyed on their own thread.
    QObject::connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
    thread_.start();
}

LocalModelServer::~LocalModelServer() {
    // quit() takes effect only once the current call returns to the event loop, so wait() can last
    // as long as a running host lookup.
    thread_.quit();
    thread_.wait();
}

std::optional<ModelStatus> LocalModelServer::settledWithoutNetwork(const QString& server) {
    if (server.trimmed().isEmpty())
        return ModelStatus{ModelStatus::State::notSetUp, false, {}, {}};
    if (!ModelServerAddress::parse(server))
        return ModelStatus{ModelStatus::State::refused, false, {}, {}};
    return std::nullopt;
}

ModelStatus LocalModelServer::status(const QString& server) {
    if (auto settled = settledWithoutNetwork(server))
        return *settled;
    std::lock_guard lock(mutex_);
    const bool known = found_ && checkedServer_ == server;
    // An old finding is still returned while its replacement is fetched. One made at 20000 ms
    // starts no check at 35000 (age 15000) but does at 35001.
    if (!known || monotonicMs() - foundAt_ > kFreshMilliseconds)
        checkLocked(server);
    return known ? *found_ : ModelStatus{ModelStatus::State::checking, false, {}, {}};
}

QFuture<ModelStatus> LocalModelServer::currentStatus(const QString& server) {
    if (auto settled = settledWithoutNetwork(server))
        return QtFuture::makeReadyFuture(*settled);
    std::lock_guard lock(mutex_);
    if (found_ && checkedServer_ == server && monotonicMs() - foundAt_ <= kFreshMilliseconds)
        return QtFuture::makeReadyFuture(*found_);
    return checkLocked(server);
}

QFuture<ModelStatus> LocalModelServer::checkLocked(const QString& server) {
    // Callers asking about the same server share one future, so repeated status() calls during a
    // check don't queue more. Another server replaces the pending entry, yet the earlier check
    // still runs and finishes its own promise.
    if (pending_ && pendingServer_ == server)
        return *pending_;
    auto promise = startedPromise<ModelStatus>();
    pending_ = promise->future();
    pendingServer_ = server;
    // Queued, so runCheck never runs inside this call, where finishCheck would try to lock the
    // mutex_ already held.
    QMetaObject::invokeMethod(
        worker_, [this, server, promise] { runCheck(server, promise); }, Qt::QueuedConnection);
    return *pending_;
}

void LocalModelServer::runCheck(const QString& server,
                                const std::shared_ptr<QPromise<ModelStatus>>& promise) {
    // Has a value: settledWithoutNetwork has turned away text that doesn't parse before a check is
    // started.
    const QUrl base = *ModelServerAddress::parse(server);
    ModelStatus status{ModelStatus::State::unreachable, false, {}, {}};
    // A blocking lookup is fine here: this thread only talks to the model server.
    const QHostInfo info = QHostInfo::fromName(base.host());
    if (info.error() != QHostInfo::NoError || info.addresses().isEmpty())
        return finishCheck(server, status, promise);
    const auto target = ModelServerAddress::loopbackTarget(info.addresses());
    // A name can parse well and still resolve outside this computer, so refusal is decided a
    // second time here.
    if (!target) {
        status.state = ModelStatus::State::refused;
        return finishCheck(server, status, promise);
    }
    status.endpoint = ModelServerAddress::endpoint(base, *target);
    // The callback owns a copy of `status`, which stays `unreachable` unless the answer lists a
    // model.
    fetch(ModelServerAddress::route(status.endpoint, "models"), std::nullopt, kCheckMilliseconds,
          [this, server, status, promise](const QByteArray& body, const QString& error) mutable {
              if (error.isEmpty())
                  if (const auto model = ChatCompletion::firstModel(body)) {
                      status.state = ModelStatus::State::ready;
                      status.model = model->id;
                      status.seesImages = model->seesImages;
                  }
              finishCheck(server, status, promise);
          });
}

void LocalModelServer::finishCheck(const QString& server, const ModelStatus& status,
                                   const std::shared_ptr<QPromise<ModelStatus>>& promise) {
    {
        // The lock ends with this block, before the promise finishes: a continuation may run on
        // this thread inside finish() and call status(), which locks mutex_ again.
        std::lock_guard lock(mutex_);
        checkedServer_ = server;
        found_ = status;
        foundAt_ = monotonicMs();
        // Leaves the entry alone when a check of another server has replaced this one.
        if (pendingServer_ == server)
            pending_.reset();
    }
    promise->addResult(status);
    promise->finish();
}

QFuture<QString> LocalModelServer::respond(const ModelStatus& status, const ModelRequest& request) {
    auto promise = startedPromise<QString>();
    QFuture<QString> future = promise->future();
    QMetaObject::invokeMethod(
        worker_,
        [this, status, request, promise] {
            // Encoding the picture here keeps the caller from waiting for it.
            const QByteArray png =
                status.seesImages && !request.image.isNull() ? pngOf(request.image) : QByteArray();
            const QByteArray body = ChatCompletion::requestBody(status.model, request.instructions,
                                                                request.prompt, png);
            fetch(ModelServerAddress::route(status.endpoint, "chat/completions"), body,
                  kReplyMilliseconds, [promise](const QByteArray& reply, const QString& error) {
                      // A UserError becomes the future's failure instead of escaping into the
                      // worker's event loop. finish() follows either way, so the caller isn't left
                      // waiting.
                      try {
                          if (!error.isEmpty())
                              throw UserError(error);
                          promise->addResult(ChatCompletion::replyText(reply).trimmed());
                      } catch (...) {
                          promise->setException(std::current_exception());
                      }
                      promise->finish();
                  });
        },
        Qt::QueuedConnection);
    return future;
}

// `done` is called from the finished handler alone: a timeout and an oversized body both abort the
// reply, which also emits finished(). Its error text is empty only on success.
void LocalModelServer::fetch(const QUrl& url, const std::optional<QByteArray>& body, int limitMs,
                             Done done) {
    QNetworkRequest request(url);
    // A redirect isn't followed: a 302 arrives as it is and fails the test for 200 below.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply* reply = body ? network().post(request, *body) : network().get(request);
    auto timedOut = std::make_shared<bool>(false);
    // With the reply as context, the timer is dropped when the reply is deleted first.
    QTimer::singleShot(limitMs, reply, [reply, timedOut] {
        *timedOut = true;
        // abort() can emit finished() before it returns, so the flag must be set by now for the
        // handler to report a timeout.
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [reply](qint64 received, qint64) {
                         if (received > kMaxReplyBytes)
                             reply->abort();
                     });
    QObject::connect(reply, &QNetworkReply::finished, worker_, [reply, timedOut, done] {
        reply->deleteLater();
        if (*timedOut)
            return done({}, QStringLiteral("The model server didn't answer in time."));
        const int code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError || code != 200) {
            // The code is 0 when no HTTP status arrived, as with a refused connection.
            if (code > 0)
                return done(
                    {},
                    QStringLiteral("The model server answered with an error (HTTP %1).").arg(code));
            return done({}, QStringLiteral("The model server can't be reached."));
        }
        done(reply->readAll(), {});
    });
}

QNetworkAccessManager& LocalModelServer::network() {
    // Made on first use, because a network manager must be used on the thread it lives on and the
    // constructor runs on another.
    if (!network_) {
        network_ = new QNetworkAccessManager(worker_);
        network_->setProxy(QNetworkProxy::NoProxy);
    }
    return *network_;
}
