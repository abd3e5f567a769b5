#pragma once

#include <QByteArray>
#include <QFuture>
#include <memory>
#include <optional>

// The PNG bytes of one image, encoded once on a worker and shared by every destination that
// takes PNG (the library file, the clipboard, a saved file). A QFuture runs only its last
// continuation, so each destination asks for a future of its own. Copies share the bytes;
// safe on any thread.
class EncodedPng {
public:
    // An encoding that gave nothing.
    EncodedPng();
    // The bytes `encoding` gives; none when it fails or is cancelled.
    explicit EncodedPng(QFuture<std::optional<QByteArray>> encoding);

    // A future of the bytes for one destination. It never fails: a failed encoding gives
    // none.
    QFuture<std::optional<QByteArray>> future() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};
