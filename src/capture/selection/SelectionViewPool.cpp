/*
 * Carries hidden views from one run to the next in a single list. keep() adds a view, take()
 * removes the one it returns, and both drop stale entries first. The list has no lock, so it
 * belongs to the GUI thread.
 */
#include "capture/selection/SelectionViewPool.h"

#include "capture/selection/SelectionView.h"

#include <QList>
#include <QPointer>
#include <QScreen>

namespace SelectionViewPool {

namespace {

struct Kept {
    // Both pointers turn null when their object is destroyed, which is how dropStale() notices.
    QPointer<SelectionView> view;
    QPointer<QScreen> screen;
};

QList<Kept>& kept() {
    static QList<Kept> list;
    return list;
}

// Views of screens that went away are of no further use.
void dropStale() {
    QList<Kept>& list = kept();
    // Goes backwards, so removeAt() shifts no entry still to be visited.
    for (qsizetype i = list.size() - 1; i >= 0; --i) {
        if (list.at(i).view && list.at(i).screen)
            continue;
        if (list.at(i).view)
            list.at(i).view->deleteLater();
        list.removeAt(i);
    }
}

} // namespace

SelectionView* take(QScreen* screen, bool opaque) {
    dropStale();
    QList<Kept>& list = kept();
    for (qsizetype i = 0; i < list.size(); ++i) {
        SelectionView* view = list.at(i).view;
        // A screen can change its resolution and remain the same object, so the geometry must
        // match too.
        if (list.at(i).screen == screen && view->opaque() == opaque &&
            view->geometry() == screen->geometry()) {
            list.removeAt(i);
            return view;
        }
    }
    return nullptr;
}

void keep(SelectionView* view) {
    if (!view)
        return;
    dropStale();
    QScreen* screen = view->input().screen();
    for (const Kept& k : std::as_const(kept()))
        if (k.screen == screen && k.view->opaque() == view->opaque()) {
            view->deleteLater();
            return;
        }
    if (!screen) {
        view->deleteLater();
        return;
    }
    kept().append({view, screen});
}

} // namespace SelectionViewPool
