#pragma once

#include <QByteArray>
#include <QFuture>
#include <optional>

// The PNG bytes of one image, encoded once on a worker and shared by every destination that
// takes PNG (the library file, the clipboard, a saved file). None when encoding failed.
using EncodedPng = QFuture<std::optional<QByteArray>>;

// The bytes of a finished encoding; none when it failed or never ran.
inline std::optional<QByteArray> encodedBytes(const EncodedPng& png) {
    return png.resultCount() > 0 ? png.result() : std::nullopt;
}
