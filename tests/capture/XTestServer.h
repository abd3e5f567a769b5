#pragma once

#include <QColor>
#include <QProcess>
#include <QRect>
#include <QString>
#include <memory>
#include <optional>
#include <xcb/xcb.h>

// A private Xvfb for the capture tests (started with -displayfd, never a fixed number),
// with DISPLAY pointing at it, and an optional openbox. One per test process.
class XTestServer {
public:
    // The server of this process, started on first use (1280×800, 24-bit); nullptr when
    // Xvfb cannot start.
    static XTestServer* shared();
    ~XTestServer();

    QString display() const { return display_; }
    bool startWindowManager();
    void stopWindowManager();

private:
    bool start();
    QProcess xvfb_;
    QProcess windowManager_;
    QString display_;
};

// Another X client with one solid window, as another application would have.
class XTestClient {
public:
    struct Options {
        QRect geometry{100, 100, 300, 200};
        QColor color = Qt::red;
        QByteArray wmClass = QByteArray("capturetest\0CaptureTestOwner\0", 29);
        QByteArray title = "Capture test window";
        std::optional<uint32_t> pid = 1; // _NET_WM_PID; not ours
        bool overrideRedirect = false;
        bool decorated = true; // false: asks the window manager for no frame
    };
    explicit XTestClient(const Options& options);
    ~XTestClient();
    xcb_window_t window() const { return window_; }
    // Waits until the window is viewable and painted.
    bool waitMapped(int timeoutMs = 5000);
    // Closes the connection: the server destroys the window, as when a client quits.
    void disconnect();

private:
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t window_ = 0;
};
