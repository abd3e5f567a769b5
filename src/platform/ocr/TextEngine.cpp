#include "platform/ocr/TextEngine.h"

#include "platform/ocr/TesseractEngine.h"

#include <QThread>
#include <algorithm>

TextEngine& TextEngine::shared() {
    // Half the cores, at most three engines: each holds its model in memory (tens of MB).
    static TesseractEngine engine(std::clamp(QThread::idealThreadCount() / 2, 1, 3));
    return engine;
}
