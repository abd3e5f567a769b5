#pragma once

#include "platform/ocr/TextEngine.h"

#include <QThreadPool>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace tesseract {
class TessBaseAPI;
}

// TextEngine over Tesseract 5. A small pool of loaded engines, one per worker thread of its
// own pool: loading the language model costs about a quarter of a second, so an engine is
// loaded once and reused. A large image is cut into bands between lines of text, and the
// bands are read by several engines at once.
class TesseractEngine final : public TextEngine {
public:
    explicit TesseractEngine(int engineCount);
    ~TesseractEngine() override;

    QFuture<QList<TextLine>> recognize(const QImage& image, TextRecognitionLevel level) override;
    void warmUp() override;

    int engineCount() const { return engineCount_; }

private:
    struct Band;
    QList<TextLine> recognizeBand(const Band& band);
    // `literal` engines are loaded with the dictionaries off; the two kinds share the count.
    std::unique_ptr<tesseract::TessBaseAPI> takeEngine(bool literal);
    void giveBack(std::unique_ptr<tesseract::TessBaseAPI> engine, bool literal);
    static std::unique_ptr<tesseract::TessBaseAPI> loadEngine(bool literal);

    const int engineCount_;
    QThreadPool workers_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<tesseract::TessBaseAPI>> idle_[2]; // [literal]
    std::condition_variable engineReturned_;
    int loaded_ = 0; // engines that exist or are being loaded
};
