/*
 * Fills the menu once and afterwards changes only which items are enabled or shown. Items either
 * call a window callback or act on the document directly. refresh() runs at the end of
 * construction and again before each opening, so changes made while the menu is closed need no
 * signal.
 */
#include "annotate/window/AnnotateToolbarMoreMenu.h"

#include "annotate/document/AnnotateDocument.h"

#include <QPointer>

namespace {
const QList<int> kResizeFactors = {25, 50, 75, 150, 200};

// Searches depth first and returns the first match. An item that opens a submenu is compared by
// its own text before its contents are searched, so "Resize" finds the submenu's item and "50%"
// the one inside it. The text must match exactly, including the single ellipsis character.
QAction* findItem(const QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions()) {
        if (action->text() == text)
            return action;
        if (action->menu())
            if (QAction* inner = findItem(action->menu(), text))
                return inner;
    }
    return nullptr;
}
} // namespace

AnnotateToolbarMoreMenu::AnnotateToolbarMoreMenu(AnnotateDocument& doc,
                                                 const AnnotateActions& actions, QWidget* parent)
    : QMenu(parent)
    , doc_(doc)
    , actions_(actions) {
    setObjectName(QStringLiteral("moreMenu"));
    // The items that act on the document capture this pointer, which becomes null when the
    // document is destroyed, and then do nothing. refresh() uses the plain reference instead, so
    // the menu may open only while the document lives.
    QPointer<AnnotateDocument> d(&doc_);

    addSection(QStringLiteral("Intelligence"));
    // Each item hands on the image as it would be exported.
    intelligence_ << addAction(QStringLiteral("Describe for Alt Text"), this,
                               [this] { actions_.describe(); });
    intelligence_ << addAction(QStringLiteral("Ask About Screenshot\u2026"), this,
                               [this] { actions_.ask(); });
    intelligence_ << addAction(QStringLiteral("Translate Text"), this,
                               [this] { actions_.translateText(); });
    addSeparator();
    addAction(QStringLiteral("Copy Text (OCR)"), this, [this] { actions_.ocr(); });
    addAction(QStringLiteral("Pin to Screen"), this, [this] { actions_.pin(); });
    addSeparator();
    const struct {
        const char* title;
        AnnotateTransform transform;
    } turns[] = {
        {"Rotate Left", AnnotateTransform::rotateLeft},
        {"Rotate Right", AnnotateTransform::rotateRight},
        {"Flip Horizontal", AnnotateTransform::flipHorizontal},
        {"Flip Vertical", AnnotateTransform::flipVertical},
    };
    // Each item keeps its own copy of the transform, because the table is local to the
    // constructor.
    for (const auto& turn : turns)
        addAction(QString::fromLatin1(turn.title), this, [d, t = turn.transform] {
            if (d)
                d->apply(t);
        });
    QMenu* resize = addMenu(QStringLiteral("Resize"));
    for (int factor : kResizeFactors)
        resize->addAction(QStringLiteral("%1%").arg(factor), this, [d, factor] {
            // Dividing by 100.0 keeps the fraction: 25 gives 0.25, where whole-number division
            // would give 0.
            if (d)
                d->resize(factor / 100.0);
        });
    addSeparator();
    undo_ = addAction(QStringLiteral("Undo"), this, [d] {
        if (d)
            d->undo();
    });
    redo_ = addAction(QStringLiteral("Redo"), this, [d] {
        if (d)
            d->redo();
    });
    // Reverting is optional for a window, so unlike the other callbacks this one is tested before
    // the call.
    revert_ = addAction(QStringLiteral("Revert to Original"), this, [this] {
        if (actions_.revertToOriginal)
            actions_.revertToOriginal();
    });
    addSeparator();
    addAction(QStringLiteral("Save as Project\u2026"), this, [this] { actions_.saveProject(); });

    // aboutToShow is sent just before the menu appears, so the user sees the states of that
    // moment.
    connect(this, &QMenu::aboutToShow, this, &AnnotateToolbarMoreMenu::refresh);
    refresh();
}

QAction* AnnotateToolbarMoreMenu::item(const QString& text) const {
    return findItem(this, text);
}

void AnnotateToolbarMoreMenu::refresh() {
    // A missing callback counts as no model, which leaves the three items disabled.
    const bool model = actions_.intelligenceAvailable && actions_.intelligenceAvailable();
    for (QAction* action : intelligence_)
        action->setEnabled(model);
    undo_->setEnabled(doc_.canUndo());
    redo_->setEnabled(doc_.canRedo());
    // Hidden rather than disabled when reverting is not possible or no callback was given.
    revert_->setVisible(actions_.canRevertToOriginal && actions_.canRevertToOriginal());
}
