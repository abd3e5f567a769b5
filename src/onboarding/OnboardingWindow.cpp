/*
 * Hosts the guide in a fixed-size window and marks it completed however it is closed. The view's
 * finish callback leads to finish() and the close button straight to closeEvent(), where both
 * paths meet and onClose is called.
 */
#include "onboarding/OnboardingWindow.h"

#include "core/settings/AppPrefs.h"
#include "design/DS.h"
#include "onboarding/OnboardingView.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QVBoxLayout>

// The view keeps a reference to environment_, which must stay valid as long as the view does.
OnboardingWindow::OnboardingWindow(const OnboardingEnvironment& environment, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , environment_(environment)
    , view_(new OnboardingView(
          environment_, [this] { finish(); }, this)) {
    setWindowTitle(QStringLiteral("Welcome to Vistrel"));
    setFixedSize(880, 600);
    // The close button only: the window neither resizes nor minimises.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::CustomizeWindowHint);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, DS::Graphite::g800);
    setPalette(palette);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
}

OnboardingWindow::~OnboardingWindow() = default;

void OnboardingWindow::finish() {
    // Stored before the window goes, so that nothing can close it unmarked.
    AppPrefs::onboardingCompleted.set(true, *environment_.defaults);
    close();
}

void OnboardingWindow::closeEvent(QCloseEvent* event) {
    // The close button does not pass through finish(), so the mark is set here too.
    AppPrefs::onboardingCompleted.set(true, *environment_.defaults);
    QWidget::closeEvent(event);
    if (onClose) {
        // Moved out and cleared before the call, so a second close cannot run it again.
        auto closed = std::move(onClose);
        onClose = nullptr;
        closed();
    }
}

void OnboardingWindow::keyPressEvent(QKeyEvent* event) {
    // Enter on the keypad carries KeypadModifier, which is masked out; Shift+Return goes to the
    // base class.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        view_->pressDefault();
        return;
    }
    QWidget::keyPressEvent(event);
}
