/*
 * Keeps the table of actions and shortcuts in memory, stores it as JSON in the preferences and
 * hands it to the hot-key center. An assignment first asks whether another client holds the key,
 * then takes the key from our other actions, announces the change, saves, and registers the whole
 * table again. That registration rebuilds the conflicts and the clashes with the desktop's keys,
 * so both describe the table as last registered. Loading grabs nothing: registerAll() has to
 * follow before a loaded key works.
 */
#include "hotkeys/ShortcutStore.h"

#include "core/Defaults.h"
#include "core/TestLog.h"
#include "core/settings/AppPrefs.h"
#include "hotkeys/HotKeyCenter.h"
#include "hotkeys/SystemScreenshotShortcuts.h"
#include "platform/hotkeys/KeyboardLayout.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

ShortcutStore::ShortcutStore(Defaults& defaults, HotKeyCenter& center, KeyboardLayout* layout,
                             SystemShortcuts systemShortcuts)
    : defaults_(defaults)
    , center_(center)
    , layout_(layout)
    , systemShortcuts_(std::move(systemShortcuts)) {
    // A grab can also fail later, when the center resumes after a suspension; this signal is how
    // such a failure reaches conflicts_ without a new registration.
    connect(&center_, &HotKeyCenter::registrationFailed, this, &ShortcutStore::markConflict);
    load();
}

QMap<AppAction, Shortcut> ShortcutStore::factoryAssignment() {
    QMap<AppAction, Shortcut> out;
    // An action without a default key code gets no entry, so it starts with no shortcut.
    for (AppAction action : AppActions::allCases())
        if (const std::optional<int> keyCode = AppActions::defaultKeyCode(action))
            out.insert(action, Shortcut(static_cast<quint32>(*keyCode),
                                        static_cast<quint32>(AppActions::defaultModifiers)));
    return out;
}

std::optional<Shortcut> ShortcutStore::shortcut(AppAction action) const {
    const auto it = shortcuts_.constFind(action);
    if (it == shortcuts_.constEnd())
        return std::nullopt;
    return *it;
}

QString ShortcutStore::displayName(AppAction action) const {
    const std::optional<Shortcut> shortcut = this->shortcut(action);
    return shortcut ? shortcut->displayName(layout_) : QString();
}

bool ShortcutStore::usesClassicKeys() const {
    // An action with no shortcut counts as a mismatch, because an empty optional differs from
    // every shortcut.
    for (const auto& classic : SystemScreenshotShortcuts::classicAssignments())
        if (shortcut(classic.action) != classic.shortcut)
            return false;
    return true;
}

void ShortcutStore::load() {
    const QMap<AppAction, Shortcut> factory = factoryAssignment();
    const std::optional<QByteArray> data = AppPrefs::shortcuts.stored(defaults_);
    const QJsonDocument document = data ? QJsonDocument::fromJson(*data) : QJsonDocument();
    // Covers nothing stored, bytes that do not parse, and JSON whose top level is not an object:
    // all three give the factory table.
    if (!document.isObject()) {
        shortcuts_ = factory;
        refused_.clear();
        Q_EMIT changed();
        return;
    }
    // Member by member: one malformed member (an edited file, an older version) costs
    // only its own action the stored key, never the whole table.
    const QJsonObject stored = document.object();
    QMap<AppAction, Shortcut> result;
    for (AppAction action : AppActions::allCases()) {
        const auto member = stored.constFind(AppActions::rawValue(action));
        if (member == stored.constEnd()) {
            if (factory.contains(action))
                result.insert(action, factory.value(action));
        } else if (member->isNull()) {
            // Null is a shortcut the user cleared. The action stays out of the table; falling back
            // to the factory key here would bring the cleared key back at every load.
            continue;
        } else if (const std::optional<Shortcut> shortcut = Shortcut::fromJson(*member)) {
            result.insert(action, *shortcut);
        } else if (factory.contains(action)) {
            result.insert(action, factory.value(action));
        }
    }
    shortcuts_ = result;
    refused_.clear();
    Q_EMIT changed();
}

void ShortcutStore::save() {
    QJsonObject object;
    // Writes a member for every action, null for one without a shortcut. Leaving it out would make
    // load() read it as missing and restore the factory key.
    for (AppAction action : AppActions::allCases()) {
        const std::optional<Shortcut> s = shortcut(action);
        object.insert(AppActions::rawValue(action), s ? QJsonValue(s->toJson()) : QJsonValue());
    }
    AppPrefs::shortcuts.set(QJsonDocument(object).toJson(QJsonDocument::Compact), defaults_);
}

void ShortcutStore::takeFromOthers(const Shortcut& shortcut, AppAction keeper) {
    // erase() returns the next entry, so the iterator advances by hand only when nothing was
    // removed. The keeper's own entry is passed over, and its old key is replaced later by the
    // caller's insert.
    for (auto it = shortcuts_.begin(); it != shortcuts_.end();) {
        if (it.key() != keeper && it.value() == shortcut)
            it = shortcuts_.erase(it);
        else
            ++it;
    }
}

bool ShortcutStore::refuseIfHeldElsewhere(const Shortcut& shortcut, AppAction action) {
    // A key that one of our own actions has registered counts as free here, so moving it between
    // actions gets past this check and is settled by takeFromOthers().
    if (!center_.heldElsewhere(shortcut)) {
        refused_.remove(action);
        return false;
    }
    // Taking the key would leave the action with nothing that works: it keeps its own.
    refused_.insert(action, shortcut);
    // The table is still untouched at this point, so "kept" names the key the action goes on
    // using.
    TestLog::record("shortcut-refused", {{"action", AppActions::rawValue(action)},
                                         {"shortcut", shortcut.displayName(layout_)},
                                         {"kept", displayName(action)}});
    return true;
}

void ShortcutStore::set(std::optional<Shortcut> shortcut, AppAction action) {
    if (shortcut && refuseIfHeldElsewhere(*shortcut, action)) {
        // The table is unchanged, so there is nothing to save or register; the signal is for
        // refused_, which has just gained an entry.
        Q_EMIT changed();
        return;
    }
    // Needed when the shortcut is being cleared: the check above is then skipped and would leave
    // an earlier refusal standing.
    refused_.remove(action);
    if (shortcut) {
        takeFromOthers(*shortcut, action);
        shortcuts_.insert(action, *shortcut);
    } else {
        shortcuts_.remove(action);
    }
    Q_EMIT changed();
    save();
    registerAll();
}

void ShortcutStore::useClassicKeys() {
    for (const auto& classic : SystemScreenshotShortcuts::classicAssignments()) {
        // Each key is decided alone. If another client holds Print but not Shift+Print, the
        // fullscreen action keeps its key while the area action still gets Shift+Print.
        if (refuseIfHeldElsewhere(classic.shortcut, classic.action))
            continue;
        takeFromOthers(classic.shortcut, classic.action);
        shortcuts_.insert(classic.action, classic.shortcut);
    }
    Q_EMIT changed();
    save();
    registerAll();
}

QList<SystemScreenshotShortcuts::ClassicAssignment> ShortcutStore::offeredClassicKeys() const {
    QList<SystemScreenshotShortcuts::ClassicAssignment> offered;
    // Relies on takenClassicKeys_ from the latest refreshSystemReserved(); before the first one
    // that list is empty and no key is held back as taken.
    for (const auto& classic : SystemScreenshotShortcuts::classicAssignments())
        if (!takenClassicKeys_.contains(classic.shortcut) &&
            shortcut(classic.action) != classic.shortcut)
            offered << classic;
    return offered;
}

void ShortcutStore::registerAll() {
    // Drops the old grabs first, so that keys which moved or were cleared do not stay grabbed with
    // closures for their former actions.
    center_.unregisterAll();
    QSet<AppAction> refused;
    QPointer<ShortcutStore> self(this);
    for (auto it = shortcuts_.cbegin(); it != shortcuts_.cend(); ++it) {
        const AppAction action = it.key();
        // The closure lives in the center, which may outlast this store, hence the guarded
        // pointer. It looks up handler at each press, so a handler set or replaced after
        // registration is still the one called.
        const bool ok = center_.registerHotKey(it.value(), [self, action] {
            if (self && self->handler)
                self->handler(action);
        });
        if (!ok)
            refused.insert(action);
    }
    // Stored before the refresh, whose changed() signal would otherwise show listeners the
    // previous conflicts.
    conflicts_ = refused;
    refreshSystemReserved(); // emits changed()

    QJsonArray conflictNames;
    for (AppAction action : AppActions::allCases())
        if (conflicts_.contains(action))
            conflictNames.append(AppActions::rawValue(action));
    TestLog::record("shortcutsRegistered", {{"conflicts", conflictNames}});
    Q_EMIT shortcutsChanged();
}

void ShortcutStore::refreshSystemReserved() {
    // The source of desktop shortcuts may be left empty, and calling an empty std::function
    // throws.
    const QList<Shortcut> active = systemShortcuts_ ? systemShortcuts_() : QList<Shortcut>();
    const QSet<Shortcut> system(active.cbegin(), active.cend());
    QSet<AppAction> reserved;
    for (auto it = shortcuts_.cbegin(); it != shortcuts_.cend(); ++it)
        if (system.contains(it.value()))
            reserved.insert(it.key());
    systemReserved_ = reserved;
    // The desktop's settings name only some desktops' keys; a window manager's own
    // bindings show as grabs that another client holds.
    takenClassicKeys_.clear();
    for (const auto& classic : SystemScreenshotShortcuts::classicAssignments())
        if (system.contains(classic.shortcut) || center_.heldElsewhere(classic.shortcut))
            takenClassicKeys_ << classic.shortcut;
    Q_EMIT changed();
}

// Adds to the conflicts without registering again; the next registerAll() replaces the set with
// its own result.
void ShortcutStore::markConflict(const Shortcut& shortcut) {
    for (auto it = shortcuts_.cbegin(); it != shortcuts_.cend(); ++it) {
        if (it.value() == shortcut) {
            conflicts_.insert(it.key());
            Q_EMIT changed();
        }
    }
}
