#include "intelligence/TranscriptWindowController.h"

#include "core/ScreenGeometry.h"
#include "core/TestLog.h"
#include "design/AppActivation.h"
#include "design/MainMenu.h"
#include "intelligence/TranscriptView.h"

#include <QGuiApplication>
#include <QLayout>
#include <QMenuBar>
#include <QScreen>

namespace {

constexpr QSize kWindowSize(520, 560);

QList<TranscriptWindowController*>& controllers() {
    static QList<TranscriptWindowController*> open;
    return open;
}

} // namespace

TranscriptWindowController::TranscriptWindowController(const QString& transcript,
                                                       const std::optional<QString>& summary)
    : view_(std::make_unique<TranscriptView>(transcript, summary)) {
    view_->setWindowTitle(QStringLiteral("Transcript"));
    // Titled, closable and resizable; no minimise button.
    view_->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowMaximizeButtonHint);
    view_->setCloseHandler([this] { windowWillClose(); });
    // The main menu, as in every window of ours: File ▸ Close (Ctrl+W) among its commands.
    view_->layout()->setMenuBar(MainMenu::build(view_.get()));

    QScreen* screen = ScreenGeometry::screenWithMouse();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    QRect frame(QPoint(0, 0), kWindowSize);
    if (screen)
        frame.moveCenter(screen->availableGeometry().center());
    view_->setGeometry(frame);
}

TranscriptWindowController::~TranscriptWindowController() {
    controllers().removeOne(this);
}

TranscriptWindowController*
TranscriptWindowController::open(const QString& transcript, const std::optional<QString>& summary) {
    auto* controller = new TranscriptWindowController(transcript, summary);
    controllers().append(controller);
    controller->view_->show();
    AppActivation::windowOpened(controller->view_.get());
    TestLog::record(QStringLiteral("window-opened"), {{"window", "transcript"}});
    return controller;
}

const QList<TranscriptWindowController*>& TranscriptWindowController::openControllers() {
    return controllers();
}

void TranscriptWindowController::windowWillClose() {
    if (closed_)
        return;
    closed_ = true;
    controllers().removeOne(this);
    AppActivation::windowClosed();
    TestLog::record(QStringLiteral("window-closed"), {{"window", "transcript"}});
    // The view is deleted with the controller, after its close event has been handled.
    deleteLater();
}
