#pragma once

#include "capture/flow/CaptureEnvironment.h"
#include "core/Replies.h"
#include "core/ScreenImage.h"
#include "history/CaptureKind.h"

#include <QObject>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

class CaptureDelivery;
class CaptureModes;
class CaptureRun;
class SelectionImage;
class TextCapture;

// Runs one screenshot flow at a time, from the action that asks for it until the capture
// has been delivered or given up. While a flow runs, further capture actions are dropped
// without a message.
//
// Every entry point takes the command-line token of the vistrel:// URL that started it;
// hot keys and menus pass none, so their captures never answer a request some other
// program left waiting. A URL request whose flow delivers nothing is answered "cancelled"
// (or "error" when the capture failed) once the flow has returned.
class CaptureCoordinator : public QObject {
    Q_OBJECT
public:
    struct LastCapture {
        ScreenImage image;
        QUuid historyID;
    };

    explicit CaptureCoordinator(CaptureEnvironment environment, QObject* parent = nullptr);
    ~CaptureCoordinator() override;

    void allInOne(RequestToken token = {});
    void captureArea(RequestToken token = {});
    void capturePreviousArea(RequestToken token = {});
    void captureFullscreen(RequestToken token = {});
    void captureWindow(RequestToken token = {});
    void selfTimer(RequestToken token = {});
    void captureText(RequestToken token = {});
    void captureAndTranslate(RequestToken token = {});

    // The one way a still image enters the library with the after-capture actions; also
    // used by scrolling capture. Returns at once.
    void deliver(const ScreenImage& image, CaptureKind kind, RequestToken token = {});
    // Recognises the image's text or codes and copies them; the editor, the library and the
    // cards pass the library id of the image they show, which then gains the text.
    void recognizeAndCopy(const ScreenImage& image, std::optional<QUuid> historyID,
                          RequestToken token = {});

    bool isBusy() const { return busy_; }
    TextCapture& textCapture() { return *text_; }
    const CaptureEnvironment& environment() const { return environment_; }
    // Replaces the services (tests of the coordinator's callers).
    void setEnvironment(CaptureEnvironment environment);

    // The failure of a capture step: "Capture failed" with the reason while the screen can
    // be read, else the permission prompt; a waiting request hears the reason.
    void reportCaptureFailure(const QString& reason, CaptureRun& run);

    // The newest delivered screenshot; none before the first.
    std::optional<LastCapture> lastCapture;

private:
    using Flow = std::function<void(std::shared_ptr<CaptureRun>)>;
    // The busy guard and access check around one flow. The flow calls CaptureRun::end()
    // when it has returned.
    void run(const char* entry, Flow flow, RequestToken token);
    void runEnded(const CaptureRun& run);

    CaptureEnvironment environment_;
    bool busy_ = false;
    CaptureDelivery* delivery_;
    SelectionImage* selectionImage_;
    CaptureModes* modes_;
    TextCapture* text_;
};
