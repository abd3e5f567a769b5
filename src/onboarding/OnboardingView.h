#pragma once

#include "onboarding/OnboardingEnvironment.h"

#include <QWidget>
#include <functional>

class GhostButtonStyle;
class PermissionStatus;
class PrimaryButtonStyle;
class QAbstractButton;
class QVariantAnimation;
class StepArea;
class WelcomePanel;

// The welcome guide: the welcome panel on the left, and on the right the current step
// (permissions, shortcuts, preferences) above a footer that moves between them. Owns the
// window's permission status: it polls while the view is shown and never after. Steps slide
// in from the right and out to the left; the panel's entrance plays once after the view
// first appears.
class OnboardingView : public QWidget {
    Q_OBJECT
public:
    static constexpr int steps = 3;

    OnboardingView(const OnboardingEnvironment& environment, std::function<void()> finish,
                   QWidget* parent = nullptr);
    ~OnboardingView() override;

    int step() const { return step_; }
    // Shows step `step` (0 to steps - 1), sliding it in.
    void setStep(int step);
    PermissionStatus& status() const { return *status_; }
    WelcomePanel& welcomePanel() const { return *panel_; }
    // The current step's content.
    QWidget* stepContent() const;

    // The footer's buttons; hidden ones do not belong to the current step.
    GhostButtonStyle* backButton() const { return back_; }
    GhostButtonStyle* skipButton() const { return skip_; }
    PrimaryButtonStyle* continueButton() const { return continue_; }
    PrimaryButtonStyle* startButton() const { return start_; }
    // The step's main button (Return): Continue, or Start Capturing on the last step.
    QAbstractButton* defaultButton() const;
    void pressDefault();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* makeStep(int step);
    void updateFooter();

    const OnboardingEnvironment& environment_;
    std::function<void()> finish_;
    PermissionStatus* status_;
    WelcomePanel* panel_;
    StepArea* area_;
    GhostButtonStyle* back_;
    GhostButtonStyle* skip_;
    PrimaryButtonStyle* continue_;
    PrimaryButtonStyle* start_;
    QVariantAnimation* entrance_ = nullptr;
    int step_ = 0;
    bool appeared_ = false;
};
