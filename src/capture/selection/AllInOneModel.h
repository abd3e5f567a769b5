#pragma once

#include <QObject>
#include <QSizeF>
#include <QString>
#include <optional>

// What the capture bar shows: the area's size as two editable texts and the aspect lock.
class AllInOneModel : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    QString widthText() const { return widthText_; }
    QString heightText() const { return heightText_; }
    // Width divided by height; none is free.
    std::optional<double> aspect() const { return aspect_; }

    void setWidthText(const QString& text);
    void setHeightText(const QString& text);
    void setAspect(std::optional<double> aspect);
    // Shows an area's size, each side rounded to the nearest whole point.
    void showSize(QSizeF size);

    // Both texts read as finite decimal numbers (C locale, no trimming); none otherwise.
    std::optional<QSizeF> requestedSize() const;

Q_SIGNALS:
    void widthTextChanged(const QString& text);
    void heightTextChanged(const QString& text);
    void aspectChanged();

private:
    QString widthText_;
    QString heightText_;
    std::optional<double> aspect_;
};
