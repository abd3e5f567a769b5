#pragma once

#include <QString>
#include <QStringList>

// Recognised text and barcode payloads of one image. Text and codes are independent: an
// image with a QR code and printed text yields both.
struct RecognitionResult {
    // One line per recognised line of text, joined by "\n", none after the last; empty when
    // nothing was recognised.
    QString text;
    // Text payloads of the barcodes and QR codes, without duplicates, in the order first seen.
    QStringList barcodes;

    bool operator==(const RecognitionResult&) const = default;
};
