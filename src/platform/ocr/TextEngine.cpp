#include "platform/ocr/TextEngine.h"

#include "platform/ocr/TesseractEngine.h"

#include <QThread>
#include <algorithm>

TextEngine& TextEngine::shared() {
    // Half the cores, at most three engines: each holds its model in memory (tens of MB).
    // Deliberately never deleted: a static engine would be destroyed after the library's own
    // statics it uses in its teardown (a crash at exit). shutDown() joins and unloads it.
    static auto* engine = new TesseractEngine(std::clamp(QThread::idealThreadCount() / 2, 1, 3));
    return *engine;
}
