#include "intelligence/TranscriptWindowController.h"

#include "design/MainMenu.h"
#include "design/WindowKeeper.h"
#include "intelligence/TranscriptView.h"

#include <QLayout>
#include <QMenuBar>

namespace {

constexpr QSize kWindowSize(520, 560);

} // namespace

TranscriptWindowController::TranscriptWindowController(WindowKeeper& windows,
                                                       const QString& transcript,
                                                       const std::optional<QString>& summary)
    : windows_(&windows)
    , view_(std::make_unique<TranscriptView>(transcript, summary)) {
    view_->setWindowTitle(QStringLiteral("Transcript"));
    // Titled, closable and resizable; no minimise button.
    view_->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowMaximizeButtonHint);
    view_->setCloseHandler([this] { windowWillClose(); });
    // The main menu, as in every window of ours: File ▸ Close (Ctrl+W) among its commands.
    view_->layout()->setMenuBar(MainMenu::build(view_.get(), windows.menuCommands()));
    view_->setGeometry(WindowKeeper::centred(kWindowSize, WindowKeeper::Placement::pointerScreen));
}

TranscriptWindowController::~TranscriptWindowController() = default;

TranscriptWindowController*
TranscriptWindowController::open(WindowKeeper& windows, const QString& transcript,
                                 const std::optional<QString>& summary) {
    auto* controller = new TranscriptWindowController(windows, transcript, summary);
    windows.opened(controller, controller->view_.get(), QStringLiteral("transcript"));
    return controller;
}

void TranscriptWindowController::windowWillClose() {
    if (closed_)
        return;
    closed_ = true;
    if (windows_)
        windows_->closed(this);
    // The view is deleted with the controller, after its close event has been handled.
    deleteLater();
}
