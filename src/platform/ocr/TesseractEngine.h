#pragma once

#include "platform/ocr/TextEngine.h"

#include <QThreadPool>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace tesseract {
class TessBaseAPI;
}

// TextEngine over Tesseract 5. A small pool of loaded engines, one per worker thread of its
// own pool: loading the language model costs about a quarter of a second, so an engine is
// loaded once and reused. The text blocks of an image are found across the whole of it
// (TextRegions), each is read at a scale for its own text size, and the blocks are read by
// several engines at once.
class TesseractEngine final : public TextEngine {
public:
    explicit TesseractEngine(int engineCount);
    ~TesseractEngine() override;

    QFuture<QList<TextLine>> recognize(const QImage& image, TextRecognitionLevel level) override;
    void warmUp() override;
    void shutDown() override;

    int engineCount() const { return engineCount_; }

private:
    struct Block;
    struct Job;
    QList<TextLine> recognizeBlock(const Block& block);
    // Reads blocks of `job` until none is left.
    void readBlocks(Job& job);
    // Blocks that gave far less text than their ink holds take the lines of a whole-image
    // read inside them, when those hold more.
    void replaceWeakBlocks(Job& job);
    // The blocks' lines in order, a line that covers the same words as one of another block
    // kept once (the one with more characters).
    static QList<TextLine> withoutRepeats(const std::vector<QList<TextLine>>& blocks);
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
    std::atomic_bool stopping_ = false;
};
