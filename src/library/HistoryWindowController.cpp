#include "library/HistoryWindowController.h"

#include "core/TestLog.h"
#include "design/AppActivation.h"
#include "design/MainMenu.h"
#include "history/HistoryStore.h"
#include "library/LibraryView.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QVBoxLayout>

namespace {
HistoryWindowController* openController = nullptr;
}

// The top-level window; tells its controller when it closes.
class HistoryWindowController::Window : public QWidget {
public:
    explicit Window(HistoryWindowController& controller)
        : controller_(controller) {}

protected:
    void closeEvent(QCloseEvent* event) override {
        QWidget::closeEvent(event);
        if (event->isAccepted())
            controller_.windowWillClose();
    }

private:
    HistoryWindowController& controller_;
};

HistoryWindowController::HistoryWindowController(HistoryStore& store, ShortcutStore& shortcuts,
                                                 Navigator& navigator)
    : window_(new Window(*this)) {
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
    layout->setMenuBar(MainMenu::build(window_));
    view_ = new LibraryView(store, shortcuts, navigator, window_);
    layout->addWidget(view_);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = window_->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window_->move(frame.topLeft());
    }
}

HistoryWindowController::~HistoryWindowController() {
    delete window_;
}

QWidget& HistoryWindowController::window() const {
    return *window_;
}

HistoryWindowController* HistoryWindowController::current() {
    return openController;
}

void HistoryWindowController::show(HistoryStore& store, ShortcutStore& shortcuts,
                                   Navigator& navigator) {
    const bool created = !openController;
    if (created)
        openController = new HistoryWindowController(store, shortcuts, navigator);
    QWidget& window = *openController->window_;
    window.show();
    if (created) {
        AppActivation::windowOpened(&window);
        TestLog::record("window-opened", {{"window", "library"}});
    } else {
        window.raise();
        window.activateWindow();
    }
}

void HistoryWindowController::windowWillClose() {
    if (openController != this)
        return;
    openController = nullptr;
    AppActivation::windowClosed();
    TestLog::record("window-closed", {{"window", "library"}});
    deleteLater();
}
