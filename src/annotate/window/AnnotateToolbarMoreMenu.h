#pragma once

#include "annotate/window/AnnotateActions.h"

#include <QMenu>

class AnnotateDocument;

// The toolbar's "More" menu: the on-device intelligence items (disabled, not hidden, while
// the language model is unavailable), copy text, pin, the whole-image turns, flips and
// resizes, undo and redo, "Revert to Original" (shown only where the editor can revert), and
// saving as a project. Its enabled states are read afresh each
// time it opens.
class AnnotateToolbarMoreMenu : public QMenu {
    Q_OBJECT
public:
    AnnotateToolbarMoreMenu(AnnotateDocument& doc, const AnnotateActions& actions,
                            QWidget* parent = nullptr);

    // The item with this text anywhere in the menu, for tests; null when none.
    QAction* item(const QString& text) const;
    // Brings the enabled states up to date (done when the menu opens).
    void refresh();

private:
    AnnotateDocument& doc_;
    AnnotateActions actions_;
    QList<QAction*> intelligence_;
    QAction* undo_ = nullptr;
    QAction* redo_ = nullptr;
    QAction* revert_ = nullptr;
};
