#pragma once

#include <QLabel>

// A one-line label that gives way in a crowded row: narrower than its text, it shows the text
// cut at the right with an ellipsis instead of widening the window. text() stays the whole
// text, which the tool tip shows while it is cut.
class ElidingLabel : public QLabel {
public:
    explicit ElidingLabel(QWidget* parent = nullptr);

    // The text as drawn at the label's width.
    QString shownText() const;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    bool event(QEvent* event) override;
};
