/*
 * Loads a photo and its person mask from the source tree and composes the masked person onto
 * another background. Each call reads the files again and converts them to a fixed format, which
 * pasted() relies on when it reads scan lines as raw pixels.
 */
#include "support/PortraitFixture.h"

#include "support/TestPaths.h"

#include <QPainter>

namespace PortraitFixture {

QString path(const QString& name) {
    return TestPaths::sourceDir() + "/fixtures/segmentation/" + name;
}

QImage photo() {
    return QImage(path("astronaut.png")).convertToFormat(QImage::Format_RGB32);
}

QImage person() {
    return QImage(path("astronaut-person.png")).convertToFormat(QImage::Format_Grayscale8);
}

QImage pasted(const QImage& background) {
    const QImage taken = photo(), outline = person();
    QImage out(taken.size(), QImage::Format_RGB32);
    {
        QPainter p(&out);
        p.drawImage(out.rect(), background);
    }
    // The mask is cut hard at 128, without blending, and read at the photo's coordinates, so both
    // pictures must have the same size.
    for (int y = 0; y < out.height(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(taken.constScanLine(y));
        auto* to = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if (outline.constScanLine(y)[x] >= 128)
                to[x] = from[x];
    }
    return out;
}

QImage pasted(const QColor& wall) {
    // One pixel is enough, as the other overload stretches it over the photo.
    QImage plain(1, 1, QImage::Format_RGB32);
    plain.fill(wall);
    return pasted(plain);
}

} // namespace PortraitFixture
