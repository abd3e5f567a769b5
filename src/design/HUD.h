#pragma once

#include <QString>

class QWidget;

// The one channel through which the whole system tells the user that something happened:
// a small dark card near the top of the screen under the pointer that lets clicks pass
// through, fades in, and fades out after `duration` seconds. A new message replaces the
// one showing at once. GUI thread only.
namespace HUD {
void show(const QString& title, const QString& detail, const QString& symbol, double duration);
inline void show(const QString& title, const QString& symbol, double duration) {
    show(title, QString(), symbol, duration);
}
// The panel now on screen (or fading out), for tests; null when none.
QWidget* currentPanel();
} // namespace HUD
