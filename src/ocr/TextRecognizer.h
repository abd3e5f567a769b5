#pragma once

#include "ocr/RecognitionResult.h"
#include "platform/ocr/TextEngine.h"

#include <QFuture>
#include <QImage>
#include <QList>
#include <QRectF>

class BarcodeReader;

// On-device recognition of text and barcodes in a bitmap, with the engines the caller was
// handed. Both functions run on worker threads and never on the caller's thread; a started
// recognition always runs to its end, so its result is there even for a caller that stopped waiting
// and came back.
namespace TextRecognizer {

// Text (accurate, prepared for small and light-on-dark text) and barcodes. The future fails
// with the engine's UserError when text recognition cannot run at all; an image without
// text or codes gives an empty result, not an error.
QFuture<RecognitionResult> recognize(const QImage& image, TextEngine& text,
                                     const BarcodeReader& codes);

// The boxes of the text lines, normalised to the image (0 to 1 on both axes) with the origin
// at the LOWER-left corner, in the engine's reading order. Never fails: any failure gives an
// empty list.
QFuture<QList<QRectF>> lineRects(const QImage& image, TextEngine& text);

// The record for lines and payloads as the engines found them: lines joined by line feeds,
// payloads de-duplicated in first-seen order.
RecognitionResult makeResult(const QList<TextLine>& lines, const QStringList& payloads);

// A line box in pixels (top-left origin) as a normalised lower-left-origin rectangle.
QRectF normalisedLowerLeft(const QRectF& box, const QSize& imageSize);

} // namespace TextRecognizer
