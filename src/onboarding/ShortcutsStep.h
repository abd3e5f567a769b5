#pragma once

#include "core/AppAction.h"

#include <QList>
#include <QWidget>
#include <functional>

class ShortcutStore;

// Step 1 of the welcome guide: the shortcuts of the six main actions as they are assigned
// now (kept up to date while the settings change them), and a hint with "Set Up…" that
// opens the settings on their Shortcuts page to take over the desktop's screenshot keys.
class ShortcutsStep : public QWidget {
public:
    ShortcutsStep(ShortcutStore* shortcuts, std::function<void()> openShortcutSettings,
                  QWidget* parent = nullptr);

    // The actions listed, in order.
    static const QList<AppAction>& actions();
    // The hint beside "Set Up…".
    static QString hintText();
};
