#pragma once

#include <QFuture>
#include <QImage>
#include <QString>
#include <QStringList>
#include <optional>

class BarcodeReader;
class TextEngine;

// The model input made from one screenshot: its recognised text, classification labels and
// a copy of the picture at most 1280 pixels on its longer side.
//
// No image classifier ships with the system's packages, so `labels` stays empty; the field
// and its line in the prompt remain for a classifier added later.
struct ImageContext {
    QImage image;
    QString ocrText;
    QStringList labels;

    static constexpr int kMaxPictureSide = 1280;
    static constexpr int kMaxPromptText = 2500;

    // Off the GUI thread. A given text is used as it is (an empty one included); none has the
    // picture's text recognised with `text` and `codes`, and a recognition failure gives "".
    // Never fails.
    static QFuture<ImageContext> make(const QImage& image, std::optional<QString> ocrText,
                                      TextEngine& text, const BarcodeReader& codes);

    // The screenshot block that starts every prompt about a picture.
    QString promptText() const;

    // The picture shrunk so that its longer side is at most `maxSide`; the picture itself when
    // it is small enough or a side would shrink to nothing.
    static QImage downscaled(const QImage& image, int maxSide);
};
