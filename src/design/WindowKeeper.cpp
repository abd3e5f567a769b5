/*
 * Keeps a list of owners and their windows, so that either can be reached by kind and key, and
 * places windows on a screen. keep adds an entry that is not yet counted; opened attaches the
 * window, marks the entry counted and tells AppActivation; closed, or the owner's destruction,
 * removes it. The counted mark ensures that windowClosed is reported only for an entry that was
 * opened. Pending names are a separate set that does not touch the entries.
 */
#include "design/WindowKeeper.h"

#include "core/ScreenGeometry.h"
#include "core/TestLog.h"
#include "design/AppActivation.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace {

// The line break keeps the parts apart: "a" with "bc" and "ab" with "c" give different names.
QString pendingName(const QString& kind, const QString& key) {
    return kind + u'\n' + key;
}

} // namespace

WindowKeeper::WindowKeeper(QObject* parent)
    : QObject(parent) {}

WindowKeeper::~WindowKeeper() = default;

void WindowKeeper::setMenuCommands(MainMenu::AppCommands commands) {
    menuCommands_ = std::move(commands);
}

QScreen* WindowKeeper::screen(Placement placement) {
    QScreen* screen =
        placement == Placement::pointerScreen ? ScreenGeometry::screenWithMouse() : nullptr;
    // Still null when there is no screen at all, which is why the callers test it.
    return screen ? screen : QGuiApplication::primaryScreen();
}

QRect WindowKeeper::area(Placement placement, const QRect& fallback) {
    QScreen* shown = screen(placement);
    return shown ? shown->availableGeometry() : fallback;
}

QRect WindowKeeper::centred(const QSize& size, Placement placement) {
    QRect frame(QPoint(0, 0), size);
    if (QScreen* shown = screen(placement))
        frame.moveCenter(shown->availableGeometry().center());
    return frame;
}

void WindowKeeper::centre(QWidget* window, Placement placement) {
    QScreen* shown = screen(placement);
    if (!shown)
        return;
    // The frame includes the window's decorations, and move() places the frame's corner too, so
    // the decorated window is what ends up centred.
    QRect frame = window->frameGeometry();
    frame.moveCenter(shown->availableGeometry().center());
    window->move(frame.topLeft());
}

qsizetype WindowKeeper::indexOf(const QObject* owner) const {
    // The plain address is only compared, never followed: while destroyed is emitted, a QPointer
    // to the owner would already be null.
    for (qsizetype i = 0; i < entries_.size(); ++i)
        if (entries_[i].raw == owner)
            return i;
    return -1;
}

void WindowKeeper::keep(QObject* owner, const QString& kind, const QString& key) {
    // An owner already in the list keeps its first kind and key, and gets no second connection.
    if (indexOf(owner) >= 0)
        return;
    entries_.append(Entry{owner, owner, nullptr, kind, key, false});
    // An owner that goes without closing its window is forgotten all the same; a window it
    // had open no longer counts.
    connect(owner, &QObject::destroyed, this, [this](QObject* gone) {
        const qsizetype index = indexOf(gone);
        if (index < 0)
            return;
        if (entries_[index].counted)
            AppActivation::windowClosed();
        entries_.removeAt(index);
    });
}

// Leaves AppActivation untold, even for a counted entry; closed reports that itself.
bool WindowKeeper::forget(QObject* owner) {
    const qsizetype index = indexOf(owner);
    if (index < 0)
        return false;
    // Undoes the connection made by keep, so that keeping the same owner again does not add a
    // second one.
    disconnect(owner, &QObject::destroyed, this, nullptr);
    entries_.removeAt(index);
    return true;
}

void WindowKeeper::opened(QObject* owner, QWidget* window, const QString& kind, const QString& key,
                          const std::function<QJsonObject()>& fields) {
    keep(owner, kind, key);
    // keep has made sure that the entry exists. The reference is used only before show(), since a
    // change to the list could leave it dangling.
    Entry& entry = entries_[indexOf(owner)];
    entry.window = window;
    entry.counted = true;
    window->show();
    window->raise();
    window->activateWindow();
    AppActivation::windowOpened(window);
    if (!TestLog::enabled())
        return;
    // `fields` runs only while the log is on, so it must not do work that opening depends on.
    QJsonObject line = fields ? fields() : QJsonObject();
    line.insert(QStringLiteral("window"), kind);
    TestLog::record(QStringLiteral("window-opened"), line);
}

void WindowKeeper::closed(QObject* owner) {
    const qsizetype index = indexOf(owner);
    // A repeated call finds no entry and does nothing; an owner kept but never opened stays in the
    // list.
    if (index < 0 || !entries_[index].counted)
        return;
    // Copied because forget destroys the entry.
    const QString kind = entries_[index].kind;
    forget(owner);
    AppActivation::windowClosed();
    TestLog::record(QStringLiteral("window-closed"), {{"window", kind}});
}

bool WindowKeeper::raise(const QString& kind, const QString& key) {
    for (const Entry& entry : entries_) {
        if (entry.kind != kind || entry.key != key || !entry.window)
            continue;
        entry.window->show();
        entry.window->raise();
        entry.window->activateWindow();
        return true;
    }
    return false;
}

QObject* WindowKeeper::find(const QString& kind, const QString& key) const {
    // Unlike raise, this also finds an owner that has no window yet.
    for (const Entry& entry : entries_)
        if (entry.kind == kind && entry.key == key && entry.owner)
            return entry.owner;
    return nullptr;
}

bool WindowKeeper::isPending(const QString& kind, const QString& key) const {
    return pending_.contains(pendingName(kind, key));
}

void WindowKeeper::setPending(const QString& kind, const QString& key, bool pending) {
    if (pending)
        pending_.insert(pendingName(kind, key));
    else
        pending_.remove(pendingName(kind, key));
}

int WindowKeeper::pendingCount(const QString& kind) const {
    // With the line break in the prefix, kind "pin" does not count names of kind "pinned".
    const QString prefix = kind + u'\n';
    return int(std::count_if(pending_.begin(), pending_.end(),
                             [&prefix](const QString& name) { return name.startsWith(prefix); }));
}
