#pragma once

#include "core/ScreenImage.h"

#include <QImage>

// The blurred and pixelated copies of a document's base that blur and pixelate marks show
// through their rectangles. Each is made on first demand and kept until clear(), so moving
// or adding effect marks costs no new filtering. The same base always gives the same pixels.
class EffectImages {
public:
    static constexpr double blurPoints = 14; // Gaussian sigma, in points at any scale
    static constexpr double cellPoints = 12; // pixelation cell side, in points at any scale
    static constexpr double grainContrast = 0.35;

    QImage blurred(const ScreenImage& base);
    QImage pixelated(const ScreenImage& base);
    void clear();

    // Without the cache: the filters themselves.
    static QImage makeBlurred(const ScreenImage& base);
    static QImage makePixelated(const ScreenImage& base);

private:
    QImage blurred_;
    QImage pixelated_;
};
