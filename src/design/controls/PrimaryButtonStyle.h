#pragma once

#include <QAbstractButton>
#include <QPointer>

class ControlAnimation;

// The main text button of a sheet, bar or row: white semibold text on the accent gradient
// (or the recording red) with a soft glow, shrinking to 98 % and fading to 85 % while pressed;
// disabled, faded to 40 % without the glow.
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
    // A child widget (a spinner) before the text instead of the dot, 6 points from it, the
    // two centred together; it takes room only while it is not hidden. The button keeps it
    // in place.
    void setLeadingWidget(QWidget* widget);
    // Where the leading dot or widget goes, and the text.
    QRectF leadingRect() const;
    QRectF textRect() const;
    // Current pressed progress, 0 (released) to 1 (pressed).
    qreal pressProgress() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    QSizeF leadingSize() const;
    void placeLeadingWidget();

    qreal height_;
    bool record_;
    bool fill_;
    qreal dot_ = 0;
    QPointer<QWidget> leading_;
    ControlAnimation* press_;
};
