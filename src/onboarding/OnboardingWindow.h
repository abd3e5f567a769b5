#pragma once

#include "onboarding/OnboardingEnvironment.h"

#include <QWidget>
#include <functional>

class OnboardingView;

// The welcome guide's window: fixed 880 × 600, titled "Welcome to Vistrel", holding the
// guide's view. Finishing the guide and every close mark it as seen ("onboardingCompleted");
// Return presses the footer's main button. Tells `onClose` when it is closing.
class OnboardingWindow : public QWidget {
    Q_OBJECT
public:
    explicit OnboardingWindow(const OnboardingEnvironment& environment, QWidget* parent = nullptr);
    ~OnboardingWindow() override;

    OnboardingView& view() const { return *view_; }

    std::function<void()> onClose;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void finish();

    const OnboardingEnvironment environment_;
    OnboardingView* view_;
};
