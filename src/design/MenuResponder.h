#pragma once

// A window, or a widget inside it, that answers the document and editing commands of the
// main menu. The menu offers each command first to the focused widget, then to its parents
// up to the window: the first responder that handles it ends the search.
class MenuResponder {
public:
    enum class Command {
        save,
        saveAs,
        close,
        undo,
        redo,
        cut,
        copy,
        paste,
        deleteSelection,
        selectAll,
        minimize,
        zoom
    };

    virtual ~MenuResponder() = default;
    // True when the command was handled here.
    virtual bool respond(Command command) = 0;
};
