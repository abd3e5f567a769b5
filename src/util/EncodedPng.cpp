/*
 * Fans the result of one encoding out to any number of futures. future() either answers from the
 * stored bytes or queues a promise, and State::finish() stores the bytes and completes the queue.
 * One mutex guards both sides, so a request made during the finish is either queued in time or
 * sees the result.
 */
#include "util/EncodedPng.h"

#include <QMutex>
#include <QPromise>
#include <vector>

struct EncodedPng::State {
    QMutex mutex;
    bool finished = false;
    std::optional<QByteArray> bytes;
    std::vector<std::shared_ptr<QPromise<std::optional<QByteArray>>>> waiting;

    void finish(std::optional<QByteArray> result) {
        decltype(waiting) ready;
        {
            QMutexLocker lock(&mutex);
            if (finished)
                return;
            bytes = std::move(result);
            finished = true;
            ready.swap(waiting);
        }
        // The promises are completed after the lock is released: a continuation may run right here
        // and call future(), which takes the same non-recursive mutex.
        for (const auto& promise : ready) {
            promise->addResult(bytes);
            promise->finish();
        }
    }
};

EncodedPng::EncodedPng()
    : state_(std::make_shared<State>()) {
    state_->finished = true;
}

EncodedPng::EncodedPng(QFuture<std::optional<QByteArray>> encoding)
    : state_(std::make_shared<State>()) {
    // The one continuation of the encoding hands the bytes to every destination's future. A
    // cancelled encoding runs no continuation, only the cancel handler after it.
    encoding
        .then(QtFuture::Launch::Sync,
              [state = state_](QFuture<std::optional<QByteArray>> done) {
                  // A failed encoding arrives with no result; testing the count first avoids
                  // result(), which would rethrow its exception.
                  state->finish(done.resultCount() > 0 ? done.result() : std::nullopt);
              })
        .onCanceled([state = state_] { state->finish(std::nullopt); });
}

QFuture<std::optional<QByteArray>> EncodedPng::future() const {
    QMutexLocker lock(&state_->mutex);
    if (state_->finished)
        return QtFuture::makeReadyFuture(state_->bytes);
    auto promise = std::make_shared<QPromise<std::optional<QByteArray>>>();
    promise->start();
    state_->waiting.push_back(promise);
    return promise->future();
}
