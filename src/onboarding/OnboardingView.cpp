/*
 * Lays out the guide and moves it from step to step. Back and Continue go through setStep(), which
 * updates the panel, puts a newly built step into the area and adjusts the footer; Skip and Start
 * Capturing call finish_ instead. Showing the view starts the permission polling and hiding it
 * stops it, while the first showing also plays the panel's entrance.
 */
#include "onboarding/OnboardingView.h"

#include "design/DS.h"
#include "design/Navigator.h"
#include "design/controls/GhostButtonStyle.h"
#include "design/controls/PrimaryButtonStyle.h"
#include "onboarding/PermissionStatus.h"
#include "onboarding/PermissionsStep.h"
#include "onboarding/PreferencesStep.h"
#include "onboarding/ShortcutsStep.h"
#include "onboarding/StepArea.h"
#include "onboarding/WelcomePanel.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

// The environment is held by reference, so it must outlive the view.
OnboardingView::OnboardingView(const OnboardingEnvironment& environment,
                               std::function<void()> finish, QWidget* parent)
    : QWidget(parent)
    , environment_(environment)
    , finish_(std::move(finish))
    , status_(new PermissionStatus(environment.permissions, this))
    , panel_(new WelcomePanel(steps, this))
    , area_(new StepArea())
    , back_(new GhostButtonStyle(QStringLiteral("Back")))
    , skip_(new GhostButtonStyle(QStringLiteral("Skip")))
    , continue_(new PrimaryButtonStyle(QStringLiteral("Continue"), 34))
    , start_(new PrimaryButtonStyle(QStringLiteral("Start Capturing"), 34)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(panel_);

    auto* column = new QWidget(this);
    QPalette dark = column->palette();
    dark.setColor(QPalette::Window, DS::Graphite::g800);
    column->setPalette(dark);
    // Without this the column would not paint the Window colour set above.
    column->setAutoFillBackground(true);
    auto* right = new QVBoxLayout(column);
    // 32 points at the sides, less the 4 that every step and the footer keep for the ring
    // of a highlighted card.
    right->setContentsMargins(28, 36, 28, 26);
    right->setSpacing(0);
    area_->setParent(column);
    right->addWidget(area_, 1);
    auto* footer = new QHBoxLayout();
    footer->setContentsMargins(4, 14, 4, 0);
    footer->setSpacing(10);
    // The buttons were made without a parent, and a parentless widget becomes a window of its own
    // when updateFooter() shows it.
    for (QWidget* button : std::initializer_list<QWidget*>{back_, skip_, continue_, start_})
        button->setParent(column);
    footer->addWidget(back_);
    footer->addStretch(1);
    footer->addWidget(skip_);
    footer->addWidget(continue_);
    footer->addWidget(start_);
    right->addLayout(footer);
    layout->addWidget(column, 1);

    connect(back_, &QAbstractButton::clicked, this, [this] { setStep(step_ - 1); });
    connect(continue_, &QAbstractButton::clicked, this, [this] { setStep(step_ + 1); });
    connect(skip_, &QAbstractButton::clicked, this, [this] { finish_(); });
    connect(start_, &QAbstractButton::clicked, this, [this] { finish_(); });
    // A permission changed elsewhere shows as soon as the user comes back.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive)
                    status_->refresh();
            });

    // setStep(0) would return early because step_ is already 0, so the first step is put in place
    // directly.
    area_->setCurrent(makeStep(0));
    updateFooter();
}

// Once destruction reaches QWidget, the hideEvent() override is no longer called, so the polling
// has to be stopped here.
OnboardingView::~OnboardingView() {
    // No polling outlives the view.
    status_->stop();
}

QWidget* OnboardingView::stepContent() const {
    return area_->current();
}

// Builds a new widget on each call, so going back shows a fresh step and not the earlier widget.
// The default case is the last step, as setStep() clamps the number to 0 to 2.
QWidget* OnboardingView::makeStep(int step) {
    switch (step) {
    case 0:
        return new PermissionsStep(*status_, environment_.shortcuts, environment_.relaunch);
    case 1:
        // The navigator pointer is copied when the step is built; if it is null, the request does
        // nothing.
        return new ShortcutsStep(environment_.shortcuts, [navigator = environment_.navigator] {
            if (navigator)
                navigator->openShortcutSettings();
        });
    default:
        return new PreferencesStep({environment_.intelligenceAvailable,
                                    environment_.intelligenceStatus, environment_.autostart,
                                    environment_.defaults, environment_.checkIntelligence});
    }
}

void OnboardingView::setStep(int step) {
    // On the last step, setStep(3) is clamped to 2, equals step_ and returns without building or
    // sliding anything.
    step = std::clamp(step, 0, steps - 1);
    if (step == step_)
        return;
    // Must come before updateFooter(), which reads step_.
    step_ = step;
    panel_->setStep(step);
    area_->setCurrent(makeStep(step));
    updateFooter();
}

// Step 0 shows Skip and Continue, step 1 adds Back, and step 2 shows Back and Start Capturing.
void OnboardingView::updateFooter() {
    const bool last = step_ == steps - 1;
    back_->setVisible(step_ >= 1);
    skip_->setVisible(!last);
    continue_->setVisible(!last);
    start_->setVisible(last);
}

QAbstractButton* OnboardingView::defaultButton() const {
    return step_ == steps - 1 ? static_cast<QAbstractButton*>(start_) : continue_;
}

// click() takes the same path as a mouse press, and does nothing while the button is disabled.
void OnboardingView::pressDefault() {
    defaultButton()->click();
}

void OnboardingView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Polling restarts on every showing, so this stands ahead of the check that limits the
    // entrance to the first.
    status_->start();
    if (appeared_)
        return;
    appeared_ = true;
    // The entrance plays once, a moment after the window appears.
    entrance_ = new QVariantAnimation(this);
    entrance_->setStartValue(0.0);
    entrance_->setEndValue(1.0);
    DS::entrance().apply(entrance_);
    connect(entrance_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { panel_->setAppeared(value.toReal()); });
    // The animation is the timer's context object: if the view and its animation are destroyed
    // within the 100 ms, the call is dropped.
    QTimer::singleShot(100, entrance_, [animation = entrance_] { animation->start(); });
}

void OnboardingView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    status_->stop();
}
