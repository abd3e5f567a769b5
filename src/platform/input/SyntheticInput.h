#pragma once

#include <QPoint>
#include <QtGlobal>
#include <memory>

class X11Connection;

// Synthetic pointer input for captures that scroll by themselves: moves the pointer and
// turns the mouse wheel as a user would, with no modifier held. Positions are device pixels
// of the root window. On X11 through XTEST.
class SyntheticInput {
public:
    virtual ~SyntheticInput() = default;
    // Synthetic input over the application's connection to the X server (which must outlive
    // it), or none when the server offers none.
    static std::unique_ptr<SyntheticInput> create(X11Connection& connection);

    virtual void movePointer(QPoint position) = 0;
    // `clicks` wheel clicks down (or right, `horizontal`); false when they could not be sent.
    virtual bool scroll(bool horizontal, int clicks) = 0;
    // Where the pointer is now.
    virtual QPoint pointer() = 0;
    // The top-level window under `position` (a window manager's frame counts as the
    // window); 0 over the bare desktop.
    virtual quint64 windowAt(QPoint position) = 0;
};
