#pragma once

#include "util/ScreenImage.h"

#include <QUuid>
#include <optional>

// Runs one screenshot flow at a time: each capture mode from selection to delivery.
// TODO(capture): the capture modes, their busy guard and delivery replace this stand-in,
// which only records each call.
class CaptureCoordinator {
public:
    struct LastCapture {
        ScreenImage image;
        QUuid historyID;
    };

    static CaptureCoordinator& shared();

    void allInOne();
    void captureArea();
    void capturePreviousArea();
    void captureFullscreen();
    void captureWindow();
    void selfTimer();
    void captureText();
    void captureAndTranslate();

    // The newest delivered screenshot; none before the first.
    std::optional<LastCapture> lastCapture;

private:
    CaptureCoordinator() = default;
};
