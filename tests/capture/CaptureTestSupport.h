#pragma once

#include "XTestServer.h"

#include <QFuture>
#include <QImage>
#include <QString>
#include <gtest/gtest.h>
#include <optional>

// Waits for a capture and returns its result; rethrows its error.
template <typename T> T awaitResult(QFuture<T> future) {
    future.waitForFinished();
    return future.result();
}

// The message of the error a capture ends with, or empty when it succeeds.
template <typename T> QString errorOf(QFuture<T> future) {
    try {
        awaitResult(future);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

// How many pixels of `image` have exactly `color`.
inline int countPixels(const QImage& image, QRgb color) {
    int n = 0;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            n += (line[x] | 0xff000000u) == (color | 0xff000000u);
    }
    return n;
}

#define REQUIRE_X_SERVER()                                                                         \
    if (!XTestServer::shared())                                                                    \
    GTEST_SKIP() << "Xvfb could not be started"
