#pragma once

#include <QFuture>
#include <QPromise>
#include <QThreadPool>
#include <QtConcurrent>
#include <exception>
#include <type_traits>
#include <utility>

// The one way to run work off the GUI thread and get a future of its result. Unlike a plain
// QtConcurrent::run, an exception thrown by the work reaches the future as it was thrown
// (a UserError stays a UserError, not a QUnhandledException), so FailureMessage can show its
// text. Callers continue with QFuture::then(context, ...).
namespace Async {

// Runs `work` on `pool`; its result or exception ends the future.
template <typename Work>
auto run(Work work, QThreadPool* pool = QThreadPool::globalInstance())
    -> QFuture<std::invoke_result_t<Work>> {
    using T = std::invoke_result_t<Work>;
    return QtConcurrent::run(pool, [work = std::move(work)](QPromise<T>& promise) {
        try {
            if constexpr (std::is_void_v<T>)
                work();
            else
                promise.addResult(work());
        } catch (...) {
            promise.setException(std::current_exception());
        }
    });
}

// A future that has already failed with `error`.
template <typename T> QFuture<T> failed(std::exception_ptr error) {
    QPromise<T> promise;
    QFuture<T> future = promise.future();
    promise.start();
    promise.setException(error);
    promise.finish();
    return future;
}

} // namespace Async
