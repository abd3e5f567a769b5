#pragma once

#include "platform/input/SyntheticInput.h"

class X11Connection;

// SyntheticInput over XTEST on the capture back end's connection: fake motion and button
// 4–7 presses, each pair flushed at once so the scrolled program sees whole clicks.
class X11SyntheticInput : public SyntheticInput {
public:
    explicit X11SyntheticInput(X11Connection* connection);

    void movePointer(QPoint position) override;
    bool scroll(bool horizontal, int clicks) override;
    QPoint pointer() override;
    quint64 windowAt(QPoint position) override;

private:
    X11Connection* connection_;
};
