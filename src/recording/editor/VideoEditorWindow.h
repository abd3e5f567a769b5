#pragma once

#include "design/MainMenu.h"
#include "design/MenuResponder.h"

#include <QWidget>
#include <functional>

class QMenuBar;
class VideoEditorBar;
class VideoPlayerView;

// The video editor's window: the menu bar, the player filling the top and the bar along the
// bottom. It answers Save, Save As… and Copy of the main menu and reports its closing.
class VideoEditorWindow : public QWidget, public MenuResponder {
public:
    struct Handlers {
        std::function<void()> save;
        std::function<void()> saveAs;
        std::function<void()> copy;
        std::function<void()> closed;
        // The application's commands of the menu bar.
        MainMenu::AppCommands menu;
    };

    VideoEditorWindow(VideoPlayerView* player, VideoEditorBar* bar, Handlers handlers);

    bool respond(Command command) override;
    QMenuBar* menuBar() const { return menuBar_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    Handlers handlers_;
    QMenuBar* menuBar_;
};
