/*
 * Fills the status menu from a snapshot of the application's state. State::current() gathers the
 * snapshot from the services, and build() reads that alone, so the rows do not change until the
 * menu is built again. Rows for an AppAction share one callback, menuAction, and are told apart by
 * the raw value they carry; the remaining rows each call a target of their own. Both kinds are
 * made by addItem().
 */
#include "shell/StatusMenuBuilder.h"

#include "core/settings/CapturePrefs.h"
#include "design/Symbols.h"
#include "desktop/DesktopIconsHider.h"
#include "hotkeys/ShortcutStore.h"
#include "intelligence/AIService.h"
#include "pin/PinController.h"
#include "quickaccess/QuickAccessManager.h"
#include "shell/Services.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

namespace StatusMenuBuilder {

namespace {
const QColor ink(Qt::white);

// An empty `symbol` leaves the row without an icon, and an empty `key` leaves it without a
// shortcut.
QAction* addItem(QMenu& menu, const QString& title, const QString& symbol,
                 const std::function<void()>& target, const QKeySequence& key = {}) {
    QAction* item = menu.addAction(title);
    if (!symbol.isEmpty())
        item->setIcon(Symbols::icon(symbol, ink));
    if (!key.isEmpty()) {
        item->setShortcut(key);
        // Qt can hide shortcuts in context menus, and this menu is used as one, so the row asks
        // for its key to be shown.
        item->setShortcutVisibleInContextMenu(true);
    }
    // The lambda holds its own copy of `target`, so the caller's may go once the menu is built.
    // The check makes a row with an unset target do nothing when clicked, as calling an empty
    // std::function throws.
    QObject::connect(item, &QAction::triggered, item, [target] {
        if (target)
            target();
    });
    return item;
}
} // namespace

State State::current(const std::function<bool()>& screenAccess, Services& services) {
    State state;
    state.selfTimerSeconds = CapturePrefs::selfTimerSeconds.value(services.defaults());
    ShortcutStore& shortcuts = services.shortcuts();
    // Looks the key up when called, through a reference to the store, so the State must not
    // outlive the services.
    state.shortcutFor = [&shortcuts](AppAction action) { return shortcuts.shortcut(action); };
    state.keyboardLayout = shortcuts.layout();
    state.translationAvailable = services.aiModel().isAvailable();
    state.anyPinLocked = PinController::anyLocked(services.windows());
    state.desktopIconsHidden = services.iconsHider().isHidden();
    state.canRestoreCard = services.cards().hasRecentlyClosed();
    // Without a callback access counts as granted, which leaves out the row that asks for it.
    state.screenAccessGranted = screenAccess ? screenAccess() : true;
    return state;
}

// An empty sequence tells addItem() to set no shortcut. The hot key's displayed name is parsed
// back into a key sequence, so displayName() has to keep to wording that Qt's portable format can
// read.
QKeySequence keySequence(const std::optional<Shortcut>& shortcut, KeyboardLayout* layout) {
    if (!shortcut || !shortcut->menuKeyEquivalent(layout))
        return {};
    // The same words as everywhere else hot keys are shown ("Ctrl+Alt+Shift+4").
    return QKeySequence::fromString(shortcut->displayName(layout), QKeySequence::PortableText);
}

void build(QMenu& menu, const State& state, const Targets& targets) {
    menu.clear();

    // Adds the row of an AppAction to `into`, the menu itself or its Tools submenu. An empty
    // `title` takes the action's own; callers pass one where the wording is shorter or depends on
    // the state. Without a shortcutFor the row just shows no key.
    auto add = [&](QMenu& into, AppAction action, const QString& title = {}) {
        const QVariant raw = AppActions::rawValue(action);
        const auto shortcut = state.shortcutFor ? state.shortcutFor(action) : std::nullopt;
        QAction* item = addItem(
            into, title.isEmpty() ? AppActions::title(action) : title, AppActions::symbol(action),
            [menuAction = targets.menuAction, raw] {
                if (menuAction)
                    menuAction(raw);
            },
            keySequence(shortcut, state.keyboardLayout));
        item->setData(raw);
    };

    menu.addSection("Capture");
    for (AppAction action :
         {AppAction::allInOne, AppAction::captureArea, AppAction::capturePreviousArea,
          AppAction::captureFullscreen, AppAction::captureWindow, AppAction::scrollingCapture})
        add(menu, action);
    // The title shows at least one second, so a stored 0 or negative value reads "Self-Timer
    // (1s)". The setting itself is left as it is.
    const qint64 seconds = state.selfTimerSeconds < 1 ? 1 : state.selfTimerSeconds;
    add(menu, AppAction::selfTimer, QStringLiteral("Self-Timer (%1s)").arg(seconds));
    menu.addSeparator();

    menu.addSection("Record");
    add(menu, AppAction::recordScreen, "Screen");
    add(menu, AppAction::recordGIF, "GIF");
    menu.addSeparator();

    menu.addSection("Text");
    add(menu, AppAction::captureText, "Copy Text");
    if (state.translationAvailable)
        add(menu, AppAction::captureTranslate, "Capture & Translate");
    menu.addSeparator();

    QMenu* tools = menu.addMenu(Symbols::icon("wrench.and.screwdriver", ink), "Tools");
    for (AppAction action : {AppAction::pickColor, AppAction::measure, AppAction::intervalCapture})
        add(*tools, action);
    menu.addSeparator();

    add(menu, AppAction::openAnnotate);
    addItem(menu, "Pin Last Capture", "pin", targets.pinLast);
    addItem(menu, "Pin Image from Clipboard", "doc.on.clipboard", targets.pinFromClipboard);
    if (state.anyPinLocked)
        addItem(menu, "Unlock Pinned Screenshots", "lock.open", targets.unlockPins);
    // A single action with two wordings: the title names what a click will do, so hidden icons
    // give "Show Desktop Icons".
    add(menu, AppAction::toggleDesktopIcons,
        state.desktopIconsHidden ? "Show Desktop Icons" : "Hide Desktop Icons");
    if (state.canRestoreCard)
        add(menu, AppAction::restoreOverlay);
    menu.addSeparator();

    add(menu, AppAction::openHistory, "Library…");
    addItem(menu, "Open Video in Studio…", "wand.and.stars", targets.openVideoInStudio);
    addItem(menu, "Record a Capture Device…", "iphone.gen3", targets.recordDevice);
    addItem(menu, "Settings…", "gearshape", targets.openSettings,
            QKeySequence(Qt::CTRL | Qt::Key_Comma));
    addItem(menu, "Check for Updates…", "arrow.down.circle", targets.checkForUpdates);
    if (!state.screenAccessGranted)
        addItem(menu, "Grant Screen Recording Access…", "exclamationmark.triangle",
                targets.grantPermission);
    menu.addSeparator();
    addItem(menu, "Quit Vistrel", {}, targets.quit, QKeySequence(Qt::CTRL | Qt::Key_Q));
}

} // namespace StatusMenuBuilder
