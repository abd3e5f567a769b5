/*
 * Lays out the editor's widgets and routes commands and close requests to whoever carries them
 * out. Menu commands come in through respond(), which calls either an action from outside or the
 * canvas. A close passes through closeEvent(), where shouldClose_ may refuse it and willClose_
 * runs after it is accepted. The window holds the document by reference, so the document must
 * outlive it.
 */
#include "annotate/window/AnnotateWindow.h"

#include "annotate/canvas/AnnotateCanvasView.h"
#include "annotate/document/AnnotateDocument.h"
#include "annotate/window/AnnotateStatusChips.h"
#include "annotate/window/AnnotateToolbar.h"
#include "annotate/window/AnnotateWindowGeometry.h"
#include "annotate/window/BackgroundInspector.h"
#include "design/DS.h"
#include "design/MainMenu.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>

AnnotateWindow::AnnotateWindow(AnnotateDocument& doc, const AnnotateActions& actions,
                               const MainMenu::AppCommands& menu, QWidget* parent)
    : QWidget(parent)
    , doc_(doc)
    , actions_(actions) {
    setWindowTitle(QStringLiteral("Annotate"));
    setObjectName(QStringLiteral("annotateWindow"));
    setMinimumSize(AnnotateWindowGeometry::minimumSize);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, DS::Graphite::g850);
    setPalette(pal);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The menu bar is built first and then extended, since addRevertItem() looks for the finished
    // File menu in it.
    QMenuBar* menuBar = MainMenu::build(this, menu);
    addRevertItem(menuBar);
    column->setMenuBar(menuBar);

    canvas_ = new AnnotateCanvasView(doc_);
    toolbar_ = new AnnotateToolbar(doc_, actions_);
    column->addWidget(toolbar_);

    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    column->addLayout(row, 1);

    // The chips share the canvas's cell, aligned to its lower-left corner, and let the
    // mouse through; the canvas keeps its page above them.
    auto* canvasArea = new QGridLayout;
    canvasArea->setContentsMargins(0, 0, 0, 0);
    // Canvas and chips occupy the same cell. The canvas goes in first, so the chips, as the later
    // sibling, are stacked above it.
    canvasArea->addWidget(canvas_, 0, 0);
    chips_ = new AnnotateStatusChips(doc_);
    canvasArea->addWidget(chips_, 0, 0, Qt::AlignLeft | Qt::AlignBottom);
    // Tells the canvas how much height the chips take at the bottom.
    canvas_->setBottomBand(chips_->sizeHint().height());
    row->addLayout(canvasArea, 1);

    // The background inspector, shown while the document asks for it.
    sidePanel_ = new BackgroundInspector(doc_);
    sidePanel_->setFixedWidth(BackgroundInspector::panelWidth);
    row->addWidget(sidePanel_);
    connect(&doc_, &AnnotateDocument::showBackgroundPanelChanged, this,
            &AnnotateWindow::updateSidePanel);
    // The signal reports changes only, so the starting visibility has to be set here.
    updateSidePanel();
}

AnnotateWindow::~AnnotateWindow() = default;

void AnnotateWindow::addRevertItem(QMenuBar* menuBar) {
    // File › "Revert to Original" after the save commands, shown while the editor can revert.
    for (QAction* top : menuBar->actions()) {
        // Entries without a submenu are passed over, and the menu is recognised by its exact text.
        // If no entry is called "File", no item is added.
        QMenu* file = top->menu();
        if (!file || top->text() != QStringLiteral("File"))
            continue;
        // The new item goes in front of the first separator: in a menu of Save, Save As,
        // separator, Close it becomes the third entry. Without a separator this stays null, and
        // insertAction() then appends.
        QAction* before = nullptr;
        for (QAction* item : file->actions())
            if (item->isSeparator()) {
                before = item;
                break;
            }
        auto* revert = new QAction(QStringLiteral("Revert to Original"), file);
        revert->setObjectName(QStringLiteral("revertToOriginal"));
        connect(revert, &QAction::triggered, this, [this] {
            if (actions_.revertToOriginal)
                actions_.revertToOriginal();
        });
        file->insertAction(before, revert);
        // Runs once now and again each time the menu is about to open, because the answer can
        // change while the editor is up. An unset canRevertToOriginal hides the item. The
        // connection uses the item as its context, so it ends with the item.
        const auto refresh = [this, revert] {
            revert->setVisible(actions_.canRevertToOriginal && actions_.canRevertToOriginal());
        };
        connect(file, &QMenu::aboutToShow, revert, refresh);
        refresh();
        return;
    }
}

// Both handlers are optional: without the first a close is not questioned, without the second
// nothing runs after it.
void AnnotateWindow::setCloseHandlers(std::function<bool()> shouldClose,
                                      std::function<void()> willClose) {
    shouldClose_ = std::move(shouldClose);
    willClose_ = std::move(willClose);
}

void AnnotateWindow::updateSidePanel() {
    sidePanel_->setVisible(doc_.showBackgroundPanel());
}

// True means the command belongs to this window, not that it had an effect; other commands return
// false. The save, saveAs and copy actions are called without a test, so the actions passed to the
// constructor must set them.
bool AnnotateWindow::respond(Command command) {
    switch (command) {
    case Command::save:
        actions_.save();
        return true;
    case Command::saveAs:
        actions_.saveAs();
        return true;
    case Command::copy:
        actions_.copy();
        return true;
    case Command::close:
        // Goes through closeEvent() like the title bar's button, so the close can still be
        // refused.
        close();
        return true;
    case Command::undo:
        canvas_->undo();
        return true;
    case Command::redo:
        canvas_->redo();
        return true;
    case Command::deleteSelection:
        canvas_->deleteSelection();
        return true;
    case Command::paste:
        canvas_->paste();
        return true;
    default:
        return false;
    }
}

// The question comes before anything is changed, so a refusal leaves the window as it was.
// willClose_ is the last step, because the controller begins its own teardown there.
void AnnotateWindow::closeEvent(QCloseEvent* event) {
    if (shouldClose_ && !shouldClose_()) {
        event->ignore();
        return;
    }
    event->accept();
    if (willClose_)
        willClose_();
}
