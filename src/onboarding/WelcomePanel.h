#pragma once

#include <QImage>
#include <QWidget>

class QVariantAnimation;
class QLabel;
class StepIndicator;

// The left panel of the welcome guide, 340 points wide: a deep violet radial gradient with a
// soft cyan glow, the application icon, and at the bottom the title, a sentence about the
// current step (cross-faded when the step changes) and the step indicator. The entrance
// (`appeared` 0 → 1) pops the icon in and raises the text into place.
class WelcomePanel : public QWidget {
public:
    static constexpr int panelWidth = 340;

    WelcomePanel(int steps, QWidget* parent = nullptr);

    void setStep(int step);
    // 0 before the entrance, 1 after it (values in between and slightly past 1 while the
    // spring plays).
    void setAppeared(qreal appeared);
    qreal appeared() const { return appeared_; }

    // The subtitle of a step.
    static QString subtitle(int step);
    QString subtitleShown() const;
    StepIndicator& indicator() const { return *indicator_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void placeText();
    void applyOpacities();

    QWidget* text_;
    QLabel* title_;
    QLabel* subtitles_[2];
    int shownSubtitle_ = 0;
    qreal crossFade_ = 1; // 0: the other subtitle, 1: the shown one
    StepIndicator* indicator_;
    QVariantAnimation* fade_;
    qreal appeared_ = 0;
    QImage glow_;
    QImage icon_;
    QImage iconShadow_;
};
