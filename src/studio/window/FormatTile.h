#pragma once

#include "studio/model/StudioFormat.h"

#include <QAbstractButton>

// One tile of the inspector's Format section: a small outline of the format's shape over its
// caption ("16:9", "1:1", "9:16", "Original"), 60 points high, on a rounded plate that is
// tinted with the accent while the format is the project's. The whole plate takes clicks.
class FormatTile : public QAbstractButton {
public:
    explicit FormatTile(StudioFormat format, QWidget* parent = nullptr);

    StudioFormat format() const { return format_; }
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);

    // The format's caption and the outline's size in points (its title is
    // StudioFormats::title).
    static QString caption(StudioFormat format);
    static QSizeF drawingSize(StudioFormat format);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    StudioFormat format_;
    bool selected_ = false;
};
