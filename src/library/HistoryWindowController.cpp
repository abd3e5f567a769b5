/*
 * Opens, raises and takes down the one Library window. show() first asks the window keeper to
 * raise a window of this kind, and only when there is none builds a controller, whose constructor
 * makes the window and its view, and registers it. Closing goes the other way: an accepted close
 * event calls windowWillClose(), which tells the keeper and schedules the controller's deletion,
 * and the destructor deletes the window.
 */
#include "library/HistoryWindowController.h"

#include "design/MainMenu.h"
#include "design/WindowKeeper.h"
#include "history/HistoryStore.h"
#include "library/LibraryView.h"

#include <QCloseEvent>
#include <QMenuBar>
#include <QVBoxLayout>

namespace {
// raise() and opened() must be given the same kind, or show() would not find the open window.
const QString kWindowKind = QStringLiteral("library");
} // namespace

// The top-level window; tells its controller when it closes.
class HistoryWindowController::Window : public QWidget {
public:
    explicit Window(HistoryWindowController& controller)
        : controller_(controller) {}

protected:
    void closeEvent(QCloseEvent* event) override {
        QWidget::closeEvent(event);
        // A refused close leaves the window open, so the controller must stay too.
        if (event->isAccepted())
            controller_.windowWillClose();
    }

private:
    HistoryWindowController& controller_;
};

HistoryWindowController::HistoryWindowController(WindowKeeper& windows, HistoryStore& store,
                                                 ShortcutStore& shortcuts, Navigator& navigator)
    : window_(new Window(*this))
    , windows_(&windows) {
    window_->setWindowTitle(QStringLiteral("Library"));
    window_->setObjectName(QStringLiteral("LibraryWindow"));
    QPalette palette = window_->palette();
    palette.setColor(QPalette::Window, QColor(18, 19, 24));
    window_->setPalette(palette);
    window_->setAutoFillBackground(true);
    window_->setMinimumSize(820, 480);
    window_->resize(1180, 760);
    auto* layout = new QVBoxLayout(window_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(MainMenu::build(window_, windows.menuCommands()));
    view_ = new LibraryView(store, shortcuts, navigator, window_);
    layout->addWidget(view_);
    WindowKeeper::centre(window_, WindowKeeper::Placement::mainScreen);
}

HistoryWindowController::~HistoryWindowController() {
    // The window has no parent, so it is freed here; the view and the layout go with it as its
    // children.
    delete window_;
}

QWidget& HistoryWindowController::window() const {
    return *window_;
}

HistoryWindowController* HistoryWindowController::current(const WindowKeeper& windows) {
    return windows.first<HistoryWindowController>();
}

void HistoryWindowController::show(WindowKeeper& windows, HistoryStore& store,
                                   ShortcutStore& shortcuts, Navigator& navigator) {
    if (windows.raise(kWindowKind))
        return;
    auto* controller = new HistoryWindowController(windows, store, shortcuts, navigator);
    windows.opened(controller, controller->window_, kWindowKind);
}

void HistoryWindowController::windowWillClose() {
    // A second close event can arrive before the deferred deletion; the keeper is told just once.
    if (closed_)
        return;
    closed_ = true;
    if (windows_)
        windows_->closed(this);
    // Deferred because this runs inside the window's own closeEvent(), and deleting the controller
    // now would destroy the window under it.
    deleteLater();
}
