#pragma once

#include <QList>
#include <QPair>
#include <QStringList>
#include <QVariant>
#include <QWidget>

class ControlAnimation;

// A pill-shaped segmented picker: one segment per option sharing the width, the selected one
// a lighter pill inside a dark track. Options are identified by position, so two options may
// share a title or a value; every segment whose value equals the selection is highlighted.
class PillSegmented : public QWidget {
    Q_OBJECT
public:
    using Option = QPair<QVariant, QString>;

    PillSegmented(const QList<Option>& options, const QVariant& selection, qreal height = 30,
                  QWidget* parent = nullptr);

    // Symbols (Symbols' names) drawn before the titles, one per option in order; an empty
    // name or a missing entry draws none.
    void setSymbols(const QStringList& symbols);
    const QStringList& symbols() const { return symbols_; }

    QVariant selection() const { return selection_; }
    void setSelection(const QVariant& value);
    const QList<Option>& options() const { return options_; }
    bool isSelected(int index) const;
    // The rectangle of segment `index` inside the widget (the padded hit area).
    QRectF segmentRect(int index) const;
    qreal segmentHeight() const { return height_ - 6; }
    // Where segment `index` draws its title, and the title as drawn: whole inside its 10-point
    // padding when it fits there, else using the segment's full width, else cut short with an
    // ellipsis. A title is never clipped mid-glyph.
    QRectF titleRect(int index) const;
    QString shownTitle(int index) const;
    static QFont titleFont(bool selected);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    // Emitted on every click, also when the clicked segment was already selected.
    void selectionChanged(const QVariant& value);

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    // The room the symbol of `index` takes before its title, gap included; 0 without one.
    qreal symbolWidth(int index) const;

    QList<Option> options_;
    QStringList symbols_;
    QVariant selection_;
    qreal height_;
    ControlAnimation* move_;
};
