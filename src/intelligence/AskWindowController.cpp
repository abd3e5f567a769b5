/*
 * Runs one question at a time against a picture and keeps itself alive until its work is done. The
 * constructor starts making the context at once; ask uses it when it is there and otherwise makes
 * another. Replies go into the model, from which the view redraws itself. `running_` counts
 * context tasks and requests, and whichever comes last, the closing of the window or the end of
 * the last task, schedules the deletion.
 */
#include "intelligence/AskWindowController.h"

#include "core/FailureMessage.h"
#include "design/MainMenu.h"
#include "design/WindowKeeper.h"
#include "intelligence/AIService.h"
#include "intelligence/AskModel.h"
#include "intelligence/AskView.h"

namespace {

constexpr QSize kWindowSize(460, 560);

// The failure of a finished request in the user's words; "" when it has an answer.
QString errorMessage(QFuture<QString> future) {
    try {
        // The future is already finished, so this doesn't block; it rethrows the stored exception,
        // if there is one.
        future.waitForFinished();
    } catch (...) {
        return failureMessage(std::current_exception());
    }
    // A cancelled future can finish with neither an exception nor a result, and reading its result
    // would then be invalid.
    return future.resultCount() > 0 ? QString() : QStringLiteral("No answer");
}

} // namespace

QStringList AskWindowController::suggestions() {
    return {QStringLiteral("What is this?"), QStringLiteral("Summarize the key information"),
            QStringLiteral("Are there any errors shown?"),
            QStringLiteral("What should I click next?")};
}

AskWindowController::AskWindowController(WindowKeeper& windows, const ScreenImage& image,
                                         const IntelligenceActions::Tools& tools)
    : windows_(&windows)
    , image_(image)
    , tools_(tools)
    , model_(std::make_unique<AskModel>()) {
    // The view's questions reach this controller only while it lives.
    QPointer<AskWindowController> self(this);
    view_ = std::make_unique<AskView>(*model_, image_.image, image_.scale, suggestions(),
                                      tools_.ai.seesImages(), [self](const QString& text) {
                                          if (self)
                                              self->ask(text);
                                      });
    view_->setWindowTitle(QStringLiteral("Ask About Screenshot"));
    MainMenu::installCloseKey(view_.get());
    view_->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowMaximizeButtonHint);
    view_->setCloseHandler([this] { windowWillClose(); });

    view_->setGeometry(WindowKeeper::centred(kWindowSize, WindowKeeper::Placement::pointerScreen));

    // Started before any question, so that recognition is often done by the time one is sent. The
    // returned future isn't needed here; the result lands in `context_`.
    prepareContext();
}

AskWindowController::~AskWindowController() = default;

AskWindowController* AskWindowController::open(WindowKeeper& windows, const ScreenImage& image,
                                               const IntelligenceActions::Tools& tools) {
    auto* controller = new AskWindowController(windows, image, tools);
    windows.opened(controller, controller->view_.get(), QStringLiteral("ask"));
    return controller;
}

QFuture<ImageContext> AskWindowController::prepareContext() {
    // Recognition runs off the GUI thread; the latest context made replaces any earlier one
    // (both describe the same picture).
    ++running_;
    // The continuation runs on this object's thread, so `context_` and `running_` need no lock.
    return ImageContext::make(image_.image, std::nullopt, tools_.text, tools_.codes)
        .then(this, [this](const ImageContext& context) {
            context_ = context;
            taskFinished();
            return context;
        });
}

void AskWindowController::ask(const QString& text) {
    const QString question = text.trimmed();
    // The busy check here also covers Return and the suggestions, which bypass the send button.
    if (question.isEmpty() || model_->busy())
        return;
    // Turns are never removed or reordered, so this index still names the same turn when the reply
    // arrives.
    const qsizetype turn = model_->appendTurn(question);
    model_->setDraft(QString());
    model_->setBusy(true);

    // Counted before prepareContext, which counts itself too. A question sent during the first
    // recognition takes `running_` from 1 to 2 and then 3, so the controller can't go between the
    // context and the reply.
    ++running_;
    QFuture<ImageContext> context =
        context_ ? QtFuture::makeReadyFuture(*context_) : prepareContext();
    // The last step takes the future, not its value, so it also runs after a failure; otherwise
    // busy would stay set and the count would never fall.
    context
        .then(this, [ai = tools_.ai,
                     question](const ImageContext& context) { return ai.ask(question, context); })
        .unwrap()
        .then(this, [this, turn](QFuture<QString> reply) {
            const QString error = errorMessage(reply);
            model_->setAnswer(turn, error.isEmpty() ? reply.result()
                                                    : QStringLiteral("Couldn't answer: ") + error);
            model_->setBusy(false);
            Q_EMIT answered();
            taskFinished();
        });
}

void AskWindowController::windowWillClose() {
    if (closed_)
        return;
    closed_ = true;
    if (windows_)
        windows_->closed(this);
    // Requests still running are not cancelled: they finish into the closed window's model,
    // and the controller goes after the last of them.
    if (running_ == 0)
        deleteLater();
}

void AskWindowController::taskFinished() {
    --running_;
    if (closed_ && running_ == 0)
        deleteLater();
}
