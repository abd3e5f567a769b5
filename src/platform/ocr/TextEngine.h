#pragma once

#include <QFuture>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <memory>

// One recognised line of text and its box in image pixels (top-left origin).
struct TextLine {
    QString text;
    QRectF bounds;
    // Only from `literal` recognition: one box per UTF-16 unit of `text`, in image pixels
    // (a space between words spans the gap between them). Empty otherwise.
    QList<QRectF> characterBoxes;
};

// How hard the engine works: `accurate` prepares the image for small and light-on-dark text;
// `fast` only wants the line boxes; `literal` is `accurate` with the engine's dictionaries
// off, so that keys, tokens and numbers keep their printed characters, and it adds the
// character boxes.
enum class TextRecognitionLevel { accurate, fast, literal };

// Text recognition of a bitmap. The Linux implementation keeps its engines loaded on worker
// threads of its own, so recognize() never blocks the caller and several requests run at once.
class TextEngine {
public:
    virtual ~TextEngine() = default;

    // Lines in reading order. The future fails with a UserError when no engine can run.
    virtual QFuture<QList<TextLine>> recognize(const QImage& image, TextRecognitionLevel level) = 0;

    // Starts loading the engines in the background, so that the first request finds one ready.
    virtual void warmUp() = 0;

    // Stops recognition for the rest of the process: running work ends at the next word,
    // waiting work fails, every worker is joined and the engines are unloaded. The shell
    // calls it when the application quits, before any static object is destroyed (the
    // engine's model teardown uses the library's own statics). Later requests fail.
    virtual void shutDown() = 0;

    // The engine of this system, with half the cores' worth of engines (at most three). The
    // shell makes one and hands it to what recognises text; whoever owns it calls shutDown()
    // before the process's static objects go.
    static std::unique_ptr<TextEngine> create();
};
