#pragma once

#include <QAbstractButton>

class ControlAnimation;

// The main text button of a sheet, bar or row: white semibold text on the accent gradient
// (or the recording red) with a soft glow, shrinking to 98 % and fading to 85 % while pressed.
class PrimaryButtonStyle : public QAbstractButton {
public:
    explicit PrimaryButtonStyle(const QString& text, qreal height = 30, bool record = false,
                                bool fill = false, QWidget* parent = nullptr);

    qreal buttonHeight() const { return height_; }
    bool isRecord() const { return record_; }
    bool fills() const { return fill_; }
    void setRecord(bool record);
    // A white dot of `diameter` points before the text (0: none), 6 points from it.
    void setLeadingDot(qreal diameter);
    qreal leadingDot() const { return dot_; }
    // Current pressed progress, 0 (released) to 1 (pressed).
    qreal pressProgress() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    qreal height_;
    bool record_;
    bool fill_;
    qreal dot_ = 0;
    ControlAnimation* press_;
};
