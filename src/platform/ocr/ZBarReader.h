#pragma once

#include "platform/ocr/BarcodeReader.h"

#include <optional>

// BarcodeReader over ZBar, with every symbology ZBar decodes switched on.
class ZBarReader final : public BarcodeReader {
public:
    QStringList read(const QImage& image) const override;

    // The text of a payload: UTF-8, else ISO 8859-1 (the default of QR byte mode). None when
    // it holds control characters other than tab, line feed and carriage return: such
    // payloads are binary data, not text.
    static std::optional<QString> textOf(const QByteArray& payload);
};
