/*
 * Holds the bar's size texts and aspect, and signals real changes only, which ends the loop
 * between fields and model.
 */
#include "capture/selection/AllInOneModel.h"

#include <QLocale>
#include <cmath>

void AllInOneModel::setWidthText(const QString& text) {
    if (text == widthText_)
        return;
    widthText_ = text;
    Q_EMIT widthTextChanged(text);
}

void AllInOneModel::setHeightText(const QString& text) {
    if (text == heightText_)
        return;
    heightText_ = text;
    Q_EMIT heightTextChanged(text);
}

void AllInOneModel::setAspect(std::optional<double> aspect) {
    // Exact comparison; two empty values count as equal.
    if (aspect == aspect_)
        return;
    aspect_ = aspect;
    Q_EMIT aspectChanged();
}

void AllInOneModel::showSize(QSizeF size) {
    // Rounded to whole points, halves away from zero: 640.5 shows as "641".
    setWidthText(QString::number(qint64(std::round(size.width()))));
    setHeightText(QString::number(qint64(std::round(size.height()))));
}

std::optional<QSizeF> AllInOneModel::requestedSize() const {
    // The C locale makes the point the decimal mark whatever the user's settings.
    const QLocale c = QLocale::c();
    bool widthOk = false, heightOk = false;
    const double width = c.toDouble(widthText_, &widthOk);
    const double height = c.toDouble(heightText_, &heightOk);
    // "nan" and "inf" read as numbers but size nothing.
    if (!widthOk || !heightOk || !std::isfinite(width) || !std::isfinite(height))
        return std::nullopt;
    return QSizeF(width, height);
}
