/*
 * Keeps a plain process-wide count of open windows and raises the window just opened.
 */
#include "design/AppActivation.h"

#include <QWidget>
#include <algorithm>

namespace AppActivation {
namespace {

int openWindows = 0;

} // namespace

void windowOpened(QWidget* window) {
    ++openWindows;
    if (!window)
        return;
    // A child widget may be passed: its top-level window is what gets raised.
    QWidget* top = window->window();
    top->raise();
    top->activateWindow();
}

void windowClosed() {
    openWindows = std::max(openWindows - 1, 0);
}

int count() {
    return openWindows;
}

} // namespace AppActivation
