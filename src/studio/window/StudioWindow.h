#pragma once

#include "design/MainMenu.h"
#include "design/MenuResponder.h"

#include <QWidget>
#include <functional>

class QMenuBar;
class StudioRootView;

// The Studio's window: the main menu bar over the root view. Space plays and pauses and
// Backspace deletes the selected span, as window shortcuts that a focused text field keeps
// for itself; the menus' Save, Save As and Copy export the movie, and Undo and Redo are
// disabled, as the Studio keeps no undo history. It reports its closing.
class StudioWindow : public QWidget, public MenuResponder {
public:
    static constexpr QSize kMinimumSize{1020, 660};
    static constexpr QSize kLargestSize{1320, 880};

    struct Handlers {
        std::function<void()> playPause;
        std::function<void()> deleteSelected;
        std::function<void()> closed;
        // The File menu's Save and Save As, and the Edit menu's Copy: the Studio's Export,
        // Save As and Copy.
        std::function<void()> save;
        std::function<void()> saveAs;
        std::function<void()> copy;
        // The application's commands of the menu bar.
        MainMenu::AppCommands menu;
    };

    StudioWindow(StudioRootView* root, Handlers handlers);

    // The window's size on a screen whose free area is `visible`: 0.92 of it each way, at
    // most kLargestSize and at least kMinimumSize (a window is never shown smaller).
    static QSize sizeFor(QSize visible);

    // A screen as the window's placement sees it: its whole area and the part free of
    // panels and docks.
    struct ScreenArea {
        QRect geometry;
        QRect available;
    };
    // Where a new window goes: sized by sizeFor() and centred on the free area of the screen
    // under `pointer`, else of the first screen (the primary); without any screen, on a
    // 1280 × 800 area at the origin.
    static QRect frameFor(const QList<ScreenArea>& screens, QPoint pointer);

    bool respond(Command command) override;
    StudioRootView* root() const { return root_; }
    QMenuBar* menuBar() const { return menuBar_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    Handlers handlers_;
    StudioRootView* root_;
    QMenuBar* menuBar_;
};
