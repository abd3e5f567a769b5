#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPoint>
#include <QStringList>

// Images for the text and barcode recognition tests, made in the test: QR codes with
// libqrencode, linear barcodes with zint, text painted with Qt. No image comes from elsewhere.
namespace RecognitionFixtures {

// A QR code of `payload` (bytes, so binary data works too) with a quiet zone, black on white,
// each module `moduleSize` pixels.
QImage qrCode(const QByteArray& payload, int moduleSize = 4);

// A Code 128 barcode of `payload`, black on white, with its quiet zones.
QImage code128(const QByteArray& payload);

// A canvas of `size` filled with `background`.
QImage canvas(QSize size, QColor background = Qt::white);

// Paints `lines` one below the other from `topLeft` in DejaVu Sans of `pixelSize`.
void drawText(QImage& image, const QStringList& lines, QPoint topLeft, int pixelSize,
              QColor color = Qt::black);

// Paints `picture` onto `image` at `topLeft`.
void drawImage(QImage& image, const QImage& picture, QPoint topLeft);

} // namespace RecognitionFixtures
