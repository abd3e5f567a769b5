#pragma once

#include "annotate/window/AnnotateActions.h"
#include "background/BackgroundPictures.h"
#include "core/ScreenImage.h"
#include "intelligence/SensitiveDetector.h"

#include <QFuture>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

class AnnotateCanvasView;
class AnnotateDocument;
class AnnotateWindow;
class Defaults;
class HistoryStore;
class Navigator;
class QScreen;
class WindowKeeper;

// One annotation editor window with its document: the way in for captures, library items,
// pins, quick-access cards, image files and project files, and the way out for the result
// (save, save as, project, copy, pin, copy text, drag). A changed image never goes without
// a prompt: it is written back to the library item it came from, handed to the caller that
// opened it, or guarded by "Save your annotations?" when nothing would receive it.
//
// Every open controller is kept by the window keeper until its window closes. GUI thread
// only.
class AnnotateWindowController : public QObject {
    Q_OBJECT
public:
    // Called once when the window closes, with the final image and whether it changed.
    using CloseCallback = std::function<void(const ScreenImage& image, bool changed)>;

    // What an editor is handed; the shell builds one (tests build their own). Everything it
    // names must outlive every window.
    struct Services {
        // Where the editor's windows are kept.
        WindowKeeper* windows = nullptr;
        // Pin, Copy Text and the model's commands go through it.
        Navigator* navigator = nullptr;
        // Where the editor keeps its style.
        Defaults* defaults = nullptr;
        // The caches of what background fills draw.
        const BackgroundPictures* pictures = nullptr;
        // The engines redaction searches pictures with, asked for when a run starts.
        std::function<SensitiveDetector::Engines()> engines;
        // A still of the whole of a screen as the application captures it (its own windows
        // left out), for "Pick from Screen".
        std::function<QFuture<ScreenImage>(QScreen* screen)> captureScreen;
    };

    // Opens an editor on the image. With `historyID` the changed image is written back to
    // that item of `library` when the window closes, whoever opened it; callers must not
    // write it again. `onClose` runs on closing; when `onCloseOwner` is given it runs (and
    // counts as receiving the result) only while that object is alive. The library must
    // outlive the window.
    static AnnotateWindowController* open(const Services& services, HistoryStore& library,
                                          const ScreenImage& image,
                                          std::optional<QUuid> historyID = std::nullopt,
                                          CloseCallback onClose = {},
                                          QObject* onCloseOwner = nullptr);
    // The same on an image that is no library item.
    static AnnotateWindowController* open(const Services& services, const ScreenImage& image,
                                          CloseCallback onClose = {},
                                          QObject* onCloseOwner = nullptr);
    // Opens an image file (plain Save then writes back into it) or, for a ".vistrelx" file
    // in any letter case, a project. Reads on a worker; the future gives the new controller,
    // or null after telling the user that the file could not be opened.
    static QFuture<AnnotateWindowController*> open(const Services& services, const QString& path);
    // Asks for an image or project file and opens it.
    static void openFromFile(const Services& services);

    ~AnnotateWindowController() override;

    AnnotateDocument& doc() const { return *doc_; }
    AnnotateCanvasView& canvas() const { return *canvas_; }
    AnnotateWindow& window() const { return *window_; }
    const AnnotateActions& actions() const { return actions_; }
    std::optional<QUuid> historyID() const { return historyID_; }
    const QString& savedURL() const { return savedURL_; }
    const QString& projectURL() const { return projectURL_; }
    // The image the editor was opened with (kept for library items: see
    // AnnotateWindowWriteBack).
    const ScreenImage& original() const { return original_; }

    // Commands. Saving finishes on a worker; `done` hears whether the image was written.
    void saveImage(std::function<void(bool saved)> done = {});
    void saveImageAs(std::function<void(bool saved)> done = {});
    void saveProject();
    void copy();
    void pinImage();
    void recognizeText();
    std::unique_ptr<QMimeData> dragData();
    // The kept original of the library item this editor is on (see AnnotateWindowWriteBack);
    // empty when there is none.
    QString keptOriginalPath() const;
    // Replaces the image with the kept original and clears the marks, as one undo step; the
    // file is read on a worker. Closing then writes the item back as after any edit.
    void revertToOriginal();

    // The close check of the window (Close button, Ctrl+W, Esc on an idle canvas): true
    // when the window may close now. Otherwise it may have opened the close prompt.
    bool windowShouldClose();
    // Hands the image on and ends this controller; the window is closing.
    void windowWillClose();
    // The open close prompt, for tests; null when none.
    QMessageBox* closePrompt() const { return prompt_; }

Q_SIGNALS:
    // A save of any kind finished (tests wait for it).
    void saveFinished(bool saved);
    // "Revert to Original" finished, with whether the original was put back.
    void revertFinished(bool reverted);

private:
    AnnotateWindowController(const Services& services, std::unique_ptr<AnnotateDocument> doc,
                             const ScreenImage& original, HistoryStore* library,
                             std::optional<QUuid> historyID, CloseCallback onClose,
                             QObject* onCloseOwner);
    static AnnotateWindowController* show(std::unique_ptr<AnnotateWindowController> controller);

    ScreenImage exportImage();
    bool closeReceiverAlive() const;
    bool libraryReceives() const;
    void markExported(quint64 revision);
    void saved(const QString& path, quint64 revision, const std::function<void(bool)>& done);
    void saveFailed(const QString& message, const std::function<void(bool)>& done);
    void askBeforeClosing();

    Services services_;
    std::unique_ptr<AnnotateDocument> doc_;
    std::unique_ptr<AnnotateWindow> window_;
    AnnotateCanvasView* canvas_ = nullptr;
    AnnotateActions actions_;
    // The library the edited item belongs to; set whenever historyID_ is.
    HistoryStore* library_ = nullptr;
    std::optional<QUuid> historyID_;
    CloseCallback onClose_;
    QPointer<QObject> onCloseOwner_;
    bool hasOnCloseOwner_ = false;
    ScreenImage original_;
    QString savedURL_;
    QString projectURL_;
    // Counts content changes, so that a save finishing after a later edit does not mark
    // that edit exported.
    quint64 revision_ = 0;
    QPointer<QMessageBox> prompt_;
    bool closeAllowed_ = false;
    bool closed_ = false;
};
