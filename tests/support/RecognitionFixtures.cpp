/*
 * Makes test images by encoding a payload with libqrencode or zint and painting the result onto a
 * fresh canvas(). When encoding fails, both encoders return a null image, which callers can test
 * for. drawText and drawImage paint into an image the caller owns, so several pieces can be
 * combined on one canvas.
 */
#include "support/RecognitionFixtures.h"

#include <QPainter>
#include <qrencode.h>
#include <zint.h>

namespace RecognitionFixtures {

QImage qrCode(const QByteArray& payload, int moduleSize) {
    // Version 0 lets the library pick the smallest code that holds the payload at this error
    // correction level.
    QRcode* code = QRcode_encodeData(int(payload.size()),
                                     reinterpret_cast<const unsigned char*>(payload.constData()), 0,
                                     QR_ECLEVEL_M);
    if (!code)
        return {};
    const int quiet = 4;
    // The quiet zone counts on both sides: 21 modules at 4 pixels give (21 + 8) * 4 = 116 pixels.
    const int side = (code->width + 2 * quiet) * moduleSize;
    QImage image = canvas(QSize(side, side));
    QPainter painter(&image);
    // The lowest bit of each byte says whether the module is black; the other bits describe its
    // role and must be masked off.
    for (int y = 0; y < code->width; ++y)
        for (int x = 0; x < code->width; ++x)
            if (code->data[y * code->width + x] & 1)
                painter.fillRect((x + quiet) * moduleSize, (y + quiet) * moduleSize, moduleSize,
                                 moduleSize, Qt::black);
    painter.end();
    QRcode_free(code);
    return image;
}

QImage code128(const QByteArray& payload) {
    zint_symbol* symbol = ZBarcode_Create();
    symbol->symbology = BARCODE_CODE128;
    symbol->scale = 1.0f;
    QImage image;
    // Results below ZINT_ERROR include warnings, which still come with a bitmap.
    if (ZBarcode_Encode_and_Buffer(symbol, reinterpret_cast<const unsigned char*>(payload.data()),
                                   int(payload.size()), 0) < ZINT_ERROR) {
        // This image borrows the symbol's buffer, so it has to be painted into `image` before
        // ZBarcode_Delete frees it. The rows are packed, hence the explicit stride of three bytes
        // per pixel; QImage would otherwise expect rows aligned to four bytes.
        const QImage bitmap(reinterpret_cast<const uchar*>(symbol->bitmap), symbol->bitmap_width,
                            symbol->bitmap_height, symbol->bitmap_width * 3, QImage::Format_RGB888);
        // Quiet zones of ten modules on either side.
        image = canvas(bitmap.size() + QSize(40, 20));
        drawImage(image, bitmap, QPoint(20, 10));
    }
    ZBarcode_Delete(symbol);
    return image;
}

QImage canvas(QSize size, QColor background) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(background);
    return image;
}

void drawText(QImage& image, const QStringList& lines, QPoint topLeft, int pixelSize,
              QColor color) {
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    painter.setFont(font);
    painter.setPen(color);
    // Each line is centred in a box of twice the font size: at 20 pixels the second box starts 40
    // below the first.
    const int lineHeight = pixelSize * 2;
    for (int i = 0; i < lines.size(); ++i)
        painter.drawText(QRect(topLeft.x(), topLeft.y() + i * lineHeight,
                               image.width() - topLeft.x(), lineHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, lines[i]);
}

void drawImage(QImage& image, const QImage& picture, QPoint topLeft) {
    QPainter painter(&image);
    painter.drawImage(topLeft, picture);
}

} // namespace RecognitionFixtures
