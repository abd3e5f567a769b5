/*
 * Puts the player above the bar in one column and turns menu commands into calls of the handlers
 * passed in. The save, saveAs and copy handlers are called without a check and so must be set,
 * while closed may be empty.
 */
#include "recording/editor/VideoEditorWindow.h"

#include "design/MainMenu.h"
#include "recording/editor/VideoEditorBar.h"
#include "recording/editor/VideoPlayerView.h"

#include <QCloseEvent>
#include <QMenuBar>
#include <QVBoxLayout>

VideoEditorWindow::VideoEditorWindow(VideoPlayerView* player, VideoEditorBar* bar,
                                     Handlers handlers)
    : handlers_(std::move(handlers)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    menuBar_ = MainMenu::build(this, handlers_.menu);
    column->setMenuBar(menuBar_);
    column->addWidget(player, 1);
    column->addWidget(bar);
}

bool VideoEditorWindow::respond(Command command) {
    switch (command) {
    case Command::save:
        handlers_.save();
        return true;
    case Command::saveAs:
        handlers_.saveAs();
        return true;
    case Command::copy:
        handlers_.copy();
        return true;
    case Command::close:
        close();
        return true;
    default:
        return false;
    }
}

void VideoEditorWindow::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    // A close that was refused leaves the window open, so the handler hears only of accepted ones.
    if (event->isAccepted() && handlers_.closed)
        handlers_.closed();
}
