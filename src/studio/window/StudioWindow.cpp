/*
 * Turns shortcuts, menu commands and closing into calls of the handlers given at construction,
 * skipping one that is empty. It also works out where a new window goes: frameFor() picks the
 * screen and leaves the size to sizeFor(). Both are static, so a placement can be computed before
 * a window exists.
 */
#include "studio/window/StudioWindow.h"

#include "core/ScreenGeometry.h"
#include "design/MainMenu.h"
#include "studio/window/StudioRootView.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenuBar>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>

StudioWindow::StudioWindow(StudioRootView* root, Handlers handlers)
    : handlers_(std::move(handlers))
    , root_(root) {
    setWindowTitle(QStringLiteral("Studio"));
    setMinimumSize(kMinimumSize);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // `handlers` was moved from in the initializer list, so the menu reads the member.
    menuBar_ = MainMenu::build(this, handlers_.menu);
    // The Studio keeps no undo history: Undo and Redo would promise what nothing does.
    for (Command command : {Command::undo, Command::redo})
        if (QAction* item = MainMenu::item(menuBar_, command))
            item->setEnabled(false);
    column->setMenuBar(menuBar_);
    // The layout makes this window the root view's parent, so the view is deleted with it.
    column->addWidget(root_, 1);

    // A text field with the focus takes Space and Backspace first (it claims them as
    // shortcut overrides), so typing never plays or deletes.
    auto* play = new QShortcut(QKeySequence(Qt::Key_Space), this);
    play->setContext(Qt::WindowShortcut);
    connect(play, &QShortcut::activated, this, [this] {
        if (handlers_.playPause)
            handlers_.playPause();
    });
    auto* remove = new QShortcut(QKeySequence(Qt::Key_Backspace), this);
    remove->setContext(Qt::WindowShortcut);
    connect(remove, &QShortcut::activated, this, [this] {
        if (handlers_.deleteSelected)
            handlers_.deleteSelected();
    });
}

QSize StudioWindow::sizeFor(QSize visible) {
    const auto side = [](int free, int largest, int smallest) {
        // The minimum is applied last and wins on a small screen: 1280 × 800 gives 1177 × 736, but
        // a free width of 1000 gives 1020, wider than the screen.
        return std::max(smallest, std::min(int(free * 0.92), largest));
    };
    return QSize(side(visible.width(), kLargestSize.width(), kMinimumSize.width()),
                 side(visible.height(), kLargestSize.height(), kMinimumSize.height()));
}

QRect StudioWindow::frameFor(const QList<ScreenArea>& screens, QPoint pointer) {
    QRect area(0, 0, 1280, 800);
    if (!screens.isEmpty()) {
        QList<QRectF> frames;
        for (const ScreenArea& screen : screens)
            frames << QRectF(screen.geometry);
        // The pointer is matched against whole screens, so one resting on a panel still finds its
        // screen.
        const std::optional<qsizetype> under = ScreenGeometry::indexContaining(frames, pointer);
        area = screens[under.value_or(0)].available;
    }
    QRect frame(QPoint(0, 0), sizeFor(area.size()));
    frame.moveCenter(area.center());
    return frame;
}

bool StudioWindow::respond(Command command) {
    const auto call = [](const std::function<void()>& handler) {
        if (handler)
            handler();
        // A command with an empty handler still counts as handled.
        return true;
    };
    switch (command) {
    case Command::close:
        close();
        return true;
    case Command::save:
        return call(handlers_.save);
    case Command::saveAs:
        return call(handlers_.saveAs);
    case Command::copy:
        return call(handlers_.copy);
    default:
        return false;
    }
}

void StudioWindow::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    // The base class decides first, so a refused close is not reported.
    if (event->isAccepted() && handlers_.closed)
        handlers_.closed();
}
