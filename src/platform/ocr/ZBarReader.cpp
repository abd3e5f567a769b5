#include "platform/ocr/ZBarReader.h"

#include <QStringDecoder>
#include <zbar.h>

namespace {
bool isControl(char32_t u) {
    return (u < 0x20 && u != '\t' && u != '\n' && u != '\r') || (u >= 0x7F && u <= 0x9F);
}
} // namespace

std::optional<QString> ZBarReader::textOf(const QByteArray& payload) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(payload);
    if (utf8.hasError()) {
        // Byte mode of QR codes is ISO 8859-1 unless the code says otherwise.
        text = QString::fromLatin1(payload);
    }
    for (const QChar c : text)
        if (isControl(c.unicode()))
            return std::nullopt;
    return text;
}

QStringList ZBarReader::read(const QImage& image) const {
    if (image.isNull())
        return {};
    // ZBar reads packed 8-bit grey ("Y800") without row padding.
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    const int width = grey.width(), height = grey.height();
    QByteArray pixels(qsizetype(width) * height, Qt::Uninitialized);
    for (int y = 0; y < height; ++y)
        memcpy(pixels.data() + qsizetype(y) * width, grey.constScanLine(y), size_t(width));

    zbar::ImageScanner scanner;
    scanner.set_config(zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 1);
    // Raw bytes, so that binary payloads can be told from text instead of being guessed
    // into some legacy character set.
    scanner.set_config(zbar::ZBAR_NONE, zbar::ZBAR_CFG_BINARY, 1);
    zbar::Image frame(unsigned(width), unsigned(height), "Y800", pixels.constData(),
                      static_cast<unsigned long>(pixels.size()));
    if (scanner.scan(frame) <= 0)
        return {};

    QStringList payloads;
    for (auto symbol = frame.symbol_begin(); symbol != frame.symbol_end(); ++symbol) {
        const std::string data = symbol->get_data();
        const QByteArray bytes(data.data(), qsizetype(data.size()));
        if (const auto text = textOf(bytes); text && !text->isEmpty())
            payloads << *text;
    }
    frame.set_data(nullptr, 0);
    return payloads;
}

std::unique_ptr<BarcodeReader> BarcodeReader::create() {
    return std::make_unique<ZBarReader>();
}
