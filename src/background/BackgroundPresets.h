#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The fixed table of 20 named gradients that a background's `preset` fill points at.
namespace BackgroundPresets {

struct Gradient {
    QString name;      // the swatch's tool tip
    QStringList stops; // "#RRGGBB", spaced evenly from first to last
    double angle;      // degrees
};

const QList<Gradient>& all();
// The gradient a `preset` fill draws: any index is allowed and clamped to 0…19.
const Gradient& forIndex(qint64 index);

// The rows the renderer falls back to: an image fill that cannot be loaded draws "Sunset",
// a wallpaper fill without a cached wallpaper draws "Ocean".
constexpr int sunset = 0;
constexpr int ocean = 1;

} // namespace BackgroundPresets
