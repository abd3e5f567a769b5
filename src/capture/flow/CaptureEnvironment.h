#pragma once

#include "capture/core/SelectionResult.h"
#include "capture/selection/SelectionOverlayController.h"
#include "core/DisplayID.h"
#include "core/Replies.h"
#include "core/ScreenImage.h"
#include "history/CaptureKind.h"
#include "history/HistoryItem.h"
#include "ocr/RecognitionResult.h"
#include "util/EncodedPng.h"

#include <QFuture>
#include <QHash>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

struct BackgroundPictures;

class Defaults;
class Navigator;

// Everything the capture flows reach outside themselves: the screen, the library, the
// command-line bridge, the clipboard, files, messages and the user defaults. The shell wires the
// real services; tests hand in fakes so that a flow can be driven without a display or a library
// folder.
struct CaptureEnvironment {
    // Screen access (on X11: a grab of the root window works) and its prompt.
    std::function<bool()> screenAccess;
    std::function<void()> showPermissionPrompt;

    // Still captures (CaptureService): display-local points, or a whole window.
    std::function<QFuture<ScreenImage>(DisplayID displayID, std::optional<QRectF> rect,
                                       bool showsCursor)>
        captureDisplay;
    std::function<QFuture<ScreenImage>(quint32 windowID, bool includeShadow)> captureWindow;
    // The desktop picture behind a display, none when there is none.
    std::function<QFuture<std::optional<ScreenImage>>(DisplayID displayID)> captureWallpaper;

    // One run of the selection overlay: the user's choice and the frozen snapshots it took
    // (by ScreenGeometry display id; empty when the screen was not frozen).
    struct Selection {
        SelectionResult result;
        QHash<DisplayID, ScreenImage> snapshots;
    };
    std::function<QFuture<Selection>(const SelectionOverlayController::Configuration&)> select;
    // The self-timer countdown around a global rectangle; `done(false)` after Esc.
    std::function<void(int seconds, const QRectF& around, QObject* context,
                       std::function<void(bool completed)> done)>
        countdown;

    // Text and barcodes of a bitmap, off the GUI thread.
    std::function<QFuture<RecognitionResult>(const QImage& image)> recognize;

    // The image's PNG bytes, encoded once on a worker for the library, the clipboard and a
    // PNG save alike.
    std::function<EncodedPng(const ScreenImage& image)> encodePng;

    // The library: a new item (its PNG written in the background) and its indexing.
    std::function<HistoryItem(const ScreenImage& image, CaptureKind kind, const EncodedPng& png)>
        addToLibrary;
    std::function<void(const QUuid& id)> enqueueForIndexing;
    std::function<void(const QString& text, const QUuid& id)> setOCRText;

    // The bridge that answers command-line requests.
    std::function<Replies&()> bridge;

    // Clipboard: an image (PNG data), or one plain text.
    std::function<void(const ScreenImage& image, const EncodedPng& png)> copyImage;
    std::function<void(const QString& text)> copyText;
    // Saves into the save folder under a new default name; the future gives the path or
    // fails with the reason.
    std::function<QFuture<QString>(const ScreenImage& image, const QString& prefix,
                                   const EncodedPng& png)>
        save;

    // The after-capture destinations: the annotation editor on the library item, opened
    // through the navigator, or a quick-access card (with the saved file, when the capture
    // was saved).
    Navigator* navigator = nullptr;
    std::function<void(const ScreenImage& image, const QUuid& historyID,
                       const std::optional<QString>& savedPath)>
        presentCard;

    // Automatic redaction: the image with every sensitive finding pixelated, and the
    // summary of what was found ("" when nothing was). Fails when detection cannot run.
    struct Redaction {
        ScreenImage image;
        QString summary;
    };
    std::function<QFuture<Redaction>(const ScreenImage& image)> redact;
    // Renames a saved capture after an on-device title when that is on; gives the path
    // afterwards. Never fails.
    std::function<QFuture<QString>(const QString& path, const ScreenImage& image)> smartRename;
    // Tells the cards that a saved capture now has another name (may be unset).
    std::function<void(const QString& from, const QString& to)> savedFileRenamed;
    // Recognises, translates and copies on its own, with its own messages.
    std::function<void(const ScreenImage& image)> translate;

    // Starts a scrolling capture of an area the capture bar selected (global points); the
    // capture answers `token`'s request itself. Set by the shell; unset, the action is
    // dropped.
    std::function<void(const QRectF& area, QScreen* screen, RequestToken token)>
        startScrollingCapture;
    // The all-in-one bar's record actions: begins a recording (a GIF when `gif`) of `area`
    // on `screen` unless one is under way. Set by the shell; unset, the action is dropped.
    std::function<void(bool gif, const QRectF& area, QScreen* screen)> startRecording;

    // The shutter sound of a delivered capture, which plays only while "playSound" is on.
    // Unset, nothing plays.
    std::function<void()> playShutter;

    // The user-facing message panel.
    std::function<void(const QString& title, const QString& detail, const QString& symbol,
                       double seconds)>
        message;

    // The user defaults the flows read and write (after-capture actions, selection options,
    // the last area). Whoever builds the environment sets it.
    Defaults* settings = nullptr;

    // The caches window backgrounds draw from. Whoever builds the environment sets it.
    const BackgroundPictures* pictures = nullptr;
};

// The messages' symbols and durations.
namespace CaptureMessages {
inline const QString done = QStringLiteral("checkmark.circle.fill");
inline const QString warning = QStringLiteral("exclamationmark.triangle.fill");
inline constexpr double doneSeconds = 1.6;
inline constexpr double warningSeconds = 2.5;
} // namespace CaptureMessages
