/*
 * Rebuilds the recording menu from nothing on each call, so the first item's icon and label follow
 * `paused`, while triggering an item runs the caller's matching command.
 */
#include "shell/RecordingMenu.h"

#include "design/Symbols.h"

#include <QMenu>

namespace RecordingMenu {

void build(QMenu& menu, bool paused, const Commands& commands) {
    menu.clear();
    const QColor ink(Qt::white);
    menu.addAction(Symbols::icon(paused ? "record.circle" : "pause.circle", ink),
                   paused ? "Resume Recording" : "Pause Recording", commands.togglePause);
    menu.addAction(Symbols::icon("stop.circle", ink), "Stop Recording", commands.stop);
    menu.addAction(Symbols::icon("trash", ink), "Discard Recording", commands.discard);
}

} // namespace RecordingMenu
