#pragma once

#include <QObject>
#include <QPointer>

class HistoryStore;
class LibraryView;
class Navigator;
class QWidget;
class ShortcutStore;
class WindowKeeper;

// The one Library window. show() opens it or brings it forward (the shell then starts the
// indexer's backfill, so items not yet recognised are indexed while the user looks).
// GUI thread only.
class HistoryWindowController : public QObject {
    Q_OBJECT
public:
    // Opens the Library window on `store`, kept by `windows`, or brings the open one
    // forward. Items open in other features' windows through `navigator`; the window names
    // the hot keys of `shortcuts`. All four must outlive the window.
    static void show(WindowKeeper& windows, HistoryStore& store, ShortcutStore& shortcuts,
                     Navigator& navigator);
    // The controller of the open window of `windows`; null while none is open.
    static HistoryWindowController* current(const WindowKeeper& windows);

    QWidget& window() const;
    LibraryView& view() const { return *view_; }

    // The window is closing: the controller and window go, the window is counted out.
    void windowWillClose();

private:
    HistoryWindowController(WindowKeeper& windows, HistoryStore& store, ShortcutStore& shortcuts,
                            Navigator& navigator);
    ~HistoryWindowController() override;

    class Window;
    Window* window_;
    LibraryView* view_;
    QPointer<WindowKeeper> windows_;
    bool closed_ = false;
};
