#pragma once

#include <QImage>
#include <QStringList>
#include <memory>

// Barcode and QR-code reading of a bitmap: every symbology the backend knows.
class BarcodeReader {
public:
    virtual ~BarcodeReader() = default;

    // Text payloads in detection order, duplicates included; codes that carry only binary
    // data are left out. Blocking and thread-safe: call it from a worker thread.
    virtual QStringList read(const QImage& image) const = 0;

    // The reader of this system. The shell makes one and hands it to what reads codes.
    static std::unique_ptr<BarcodeReader> create();
};
