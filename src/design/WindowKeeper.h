#pragma once

#include "design/MainMenu.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QString>
#include <functional>

class QScreen;
class QWidget;

// The application's open windows: every window controller opens, finds and closes its
// windows here instead of keeping a list of its own. A kept window is known by a kind (the
// name the test log gives it: "annotate", "studio", …) and a key within that kind (the file
// it shows; empty for a window there is one of). Opening shows, raises and activates the
// window, counts it open and records "window-opened"; closing forgets it, counts it out and
// records "window-closed". Objects that are no window of their own (a pin, a Studio model)
// may be kept by kind and key too, so that they can be found. The shell makes the one
// keeper of the application and hands it in; tests make their own. GUI thread only.
class WindowKeeper : public QObject {
    Q_OBJECT
public:
    // The screen a new window is centred on.
    enum class Placement {
        pointerScreen, // the screen under the pointer, else the primary one
        mainScreen,    // the primary screen
    };

    explicit WindowKeeper(QObject* parent = nullptr);
    ~WindowKeeper() override;

    // The application's commands that every window's main menu offers.
    const MainMenu::AppCommands& menuCommands() const { return menuCommands_; }
    void setMenuCommands(MainMenu::AppCommands commands);

    // The screen `placement` names; null without any screen.
    static QScreen* screen(Placement placement);
    // The visible area of that screen; `fallback` without any screen.
    static QRect area(Placement placement, const QRect& fallback = {});
    // A frame of `size` centred on that area (at the origin without any screen).
    static QRect centred(const QSize& size, Placement placement);
    // Moves `window`'s frame, at its present size, to the centre of that area.
    static void centre(QWidget* window, Placement placement);

    // Keeps `owner` under `kind` and `key` until it is forgotten or destroyed.
    void keep(QObject* owner, const QString& kind, const QString& key = {});
    // Forgets `owner`; false when it was not kept.
    bool forget(QObject* owner);

    // Keeps `owner` with its `window`, then shows the window in front with the keyboard
    // focus, counts it open and records "window-opened" {"window": kind} with the fields
    // `fields` gives once the window is shown.
    void opened(QObject* owner, QWidget* window, const QString& kind, const QString& key = {},
                const std::function<QJsonObject()>& fields = {});
    // The window of `owner` closed: forgotten, counted out, "window-closed" recorded. Only
    // the first call for an opened window counts.
    void closed(QObject* owner);

    // Brings the window kept under `kind` and `key` to the front; false when none is.
    bool raise(const QString& kind, const QString& key = {});

    // An open under `kind` and `key` is being prepared (a file read or probed): a second
    // open of it waits for the first.
    bool isPending(const QString& kind, const QString& key) const;
    void setPending(const QString& kind, const QString& key, bool pending);
    int pendingCount(const QString& kind) const;

    // The kept objects that are a `T`, in keeping order.
    template <typename T> QList<T*> all() const {
        QList<T*> found;
        for (const Entry& entry : entries_)
            if (T* object = dynamic_cast<T*>(entry.owner.data()))
                found.append(object);
        return found;
    }
    // The first kept `T`, or null.
    template <typename T> T* first() const {
        const QList<T*> found = all<T>();
        return found.isEmpty() ? nullptr : found.first();
    }
    // The object kept under `kind` and `key`, or null.
    QObject* find(const QString& kind, const QString& key = {}) const;

private:
    struct Entry {
        const QObject* raw; // what the entry is found by, also while the owner is destroyed
        QPointer<QObject> owner;
        QPointer<QWidget> window;
        QString kind;
        QString key;
        bool counted = false; // opened as a window: closing counts it out
    };
    qsizetype indexOf(const QObject* owner) const;

    QList<Entry> entries_;
    QSet<QString> pending_; // "kind\nkey"
    MainMenu::AppCommands menuCommands_;
};
