#pragma once

#include "core/ScreenImage.h"

#include <QObject>
#include <QRectF>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

// How a feature opens another feature's window (or hands an image to another feature's
// flow) without including it: the shell implements this over the features' own entry points
// and hands it to the windows that need it. GUI thread only.
class Navigator {
public:
    // Called once when an editor closes, with the final image and whether it changed.
    using EditorClosed = std::function<void(const ScreenImage& image, bool changed)>;

    virtual ~Navigator() = default;

    // The annotation editor on `image`. With `historyID` the changed image is written back
    // to that library item; `onClose` runs on closing while `onCloseOwner` (when given) lives.
    virtual void openEditor(const ScreenImage& image, std::optional<QUuid> historyID = {},
                            EditorClosed onClose = {}, QObject* onCloseOwner = nullptr) = 0;
    // A pin of `image`, near `near` (global points) when given.
    virtual void pin(const ScreenImage& image, const std::optional<QRectF>& near = {}) = 0;
    // Recognises the image's text or codes and copies them; with `historyID` that library
    // item gains the text.
    virtual void recognizeAndCopy(const ScreenImage& image, std::optional<QUuid> historyID) = 0;
    // The Library window.
    virtual void openLibrary() = 0;
    // The Studio window on a recording.
    virtual void openStudio(const QString& source) = 0;
    // The video editor on a recording; `gif` exports GIFs.
    virtual void openVideoEditor(const QString& source, bool gif) = 0;
    // The settings window, on its page as last shown or on its Shortcuts page.
    virtual void openSettings() = 0;
    virtual void openShortcutSettings() = 0;
    // The welcome guide.
    virtual void showOnboarding() = 0;
    // The on-device model's commands on a picture, each telling its progress in the HUD:
    // alt text copied (and kept as the summary of library item `historyID` when given), the
    // "Ask About Screenshot" window, the picture's text translated and copied.
    virtual void describe(const ScreenImage& image, std::optional<QUuid> historyID) = 0;
    virtual void ask(const ScreenImage& image) = 0;
    virtual void translateText(const ScreenImage& image) = 0;
    // Whether the model's commands may run now, as last checked.
    virtual bool intelligenceAvailable() = 0;
    // The transcript of library recording `historyID`, with a summary, in a Transcript window.
    virtual void transcribeAndSummarize(const QUuid& historyID) = 0;
};
