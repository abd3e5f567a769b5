#pragma once

#include <QAbstractButton>

class AnnotateDocument;

// The toolbar's colour-and-stroke button: a swatch of the document's colour beside three
// capsules of growing thickness, the one of the current line width lit. It opens the style
// popover.
class AnnotateToolbarStyleButton : public QAbstractButton {
public:
    explicit AnnotateToolbarStyleButton(AnnotateDocument& doc, QWidget* parent = nullptr);

    // The capsule lit for a line width: 0 (thin, below 3), 1 (below 6) or 2.
    static int litCapsule(double lineWidth);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    AnnotateDocument& doc_;
};
