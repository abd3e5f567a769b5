#include "selftest/RenderTestImages.h"

#include "design/DS.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace RenderTestImages {
namespace {

QImage bitmap(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// A token that looks like a secret to redaction, made at run time so that the source holds
// no such text.
QString secretLookingToken(int row) {
    return QStringLiteral(" \u00B7 ") + QStringLiteral("apikey_") + QStringLiteral("sk_test_") +
           QString::number(row) + QStringLiteral("a1b2c3");
}

} // namespace

ScreenImage synthetic(int width, int height, double scale) {
    QImage image = bitmap(int(std::floor(width * scale)), int(std::floor(height * scale)));
    QPainter p(&image);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    p.scale(scale, scale);

    QLinearGradient wash(QPointF(0, 0), QPointF(width, height));
    wash.setColorAt(0, QColor::fromRgbF(0.93f, 0.95f, 1.0f));
    wash.setColorAt(1, QColor::fromRgbF(1.0f, 0.93f, 0.88f));
    p.fillRect(QRectF(0, 0, width, height), wash);

    // One stroke for the whole grid, so that crossings are not darker.
    QPainterPath grid;
    for (int x = 0; x < width; x += 20) {
        grid.moveTo(x, 0);
        grid.lineTo(x, height);
    }
    for (int y = 0; y < height; y += 20) {
        grid.moveTo(0, y);
        grid.lineTo(width, y);
    }
    p.strokePath(grid, QPen(QColor::fromRgbF(0, 0, 0, 0.08f), 1));

    p.setPen(QColor::fromRgbF(1.0f / 3, 1.0f / 3, 1.0f / 3));
    p.setFont(DS::systemFont(15));
    for (int i = 0; i < 8; ++i) {
        const double y = (i < 4 ? 0 : 500) + 48 + 12 * i;
        p.drawText(QRectF(44, y, 2000, 40), Qt::AlignLeft | Qt::AlignTop,
                   QStringLiteral("TOP-LEFT origin check \u00B7 row %1").arg(i) +
                       secretLookingToken(i));
    }
    p.setPen(Qt::black);
    p.setFont(DS::systemFont(14, QFont::Bold));
    p.drawText(QRectF(360, 6, 400, 40), Qt::AlignLeft | Qt::AlignTop,
               QStringLiteral("TOP OF IMAGE"));
    p.end();
    return ScreenImage{image, scale};
}

ScreenImage unevenMargins() {
    QImage image = bitmap(1200, 800);
    QPainter p(&image);
    p.scale(2, 2);
    p.fillRect(QRectF(0, 0, 600, 400), QColor::fromRgbF(0.93f, 0.94f, 0.96f));
    // The box lies 90 points above the bottom edge: 400 − 90 − 280 = 30 from the top.
    p.fillRect(QRectF(20, 30, 440, 280), QColor::fromRgbF(0.2f, 0.45f, 0.9f));
    p.end();
    return ScreenImage{image, 2};
}

} // namespace RenderTestImages
