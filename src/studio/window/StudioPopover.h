#pragma once

#include <QPointer>
#include <QWidget>

// A secondary editor of the Studio inspector shown as a popover: a popup window beside the
// button that opened it, its arrow touching the button's leading edge, on the dark
// graphite. It closes the usual popup way, with a click outside it or Esc, and also when its
// button goes away; it then says closed() once and deletes itself with its content.
class StudioPopover : public QWidget {
    Q_OBJECT
public:
    // The arrow's length out of the body, and half its base.
    static constexpr int kArrow = 9;
    static constexpr int kArrowHalf = 9;
    static constexpr int kRadius = 10;

    // Shows `content` (the popover takes it) in a popover at `anchor`, which owns it.
    static StudioPopover* open(QWidget* content, QWidget* anchor);

    QWidget* content() const { return content_; }
    // The rounded body, without the arrow.
    QRect bodyRect() const;
    // Where the arrow's tip lies, in global coordinates.
    QPoint arrowTip() const { return mapToGlobal(tip_); }

Q_SIGNALS:
    void closed();

protected:
    void paintEvent(QPaintEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    StudioPopover(QWidget* content, QWidget* anchor);
    void place();
    QPainterPath outline() const;

    QWidget* content_;
    QPointer<QWidget> anchor_;
    QPoint tip_;
    bool closedSaid_ = false;
};
