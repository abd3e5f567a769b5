#include "platform/ocr/TextEngine.h"

#include "platform/ocr/TesseractEngine.h"

#include <QThread>
#include <algorithm>

std::unique_ptr<TextEngine> TextEngine::create() {
    // Half the cores, at most three engines: each holds its model in memory (tens of MB).
    return std::make_unique<TesseractEngine>(std::clamp(QThread::idealThreadCount() / 2, 1, 3));
}
