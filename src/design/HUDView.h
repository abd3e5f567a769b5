#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

// The content of one transient message: a coloured symbol badge, a title and an optional
// detail of at most two lines, on the glass surface. Where windows can be translucent it
// carries a 24-point clear margin for the surface's shadow.
class HUDView : public QWidget {
public:
    HUDView(const QString& title, const QString& detail, const QString& symbol, bool translucent,
            QWidget* parent = nullptr);

    // The tone of a message, from its symbol name alone (case-sensitive tests, in order).
    static QColor tone(const QString& symbol);

    // Clear margin around the card (24 when translucent, else 0).
    int margin() const { return translucent_ ? 24 : 0; }
    QRect cardRect() const;
    QString title() const { return title_; }
    bool showsDetail() const { return !detail_.isEmpty(); }
    // The detail as drawn: at most its first two lines of wrapped text.
    QString displayedDetail() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QSizeF cardSize() const;
    qreal textWidth() const;

    QString title_;
    QString detail_;
    QString symbol_;
    bool translucent_;
};
