#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <memory>

// Writes an animated GIF that loops forever, with one palette made for the whole
// animation: first every frame is shown to addPaletteSample(), then begin() starts the
// file and the frames are added again with their delays. The file appears at the
// destination only when finish() succeeds.
class GifWriter {
public:
    virtual ~GifWriter() = default;

    // Frames of another size are scaled to `size`. Throws MediaError.
    static std::unique_ptr<GifWriter> create(QSize size);

    virtual void addPaletteSample(const QImage& frame) = 0;
    virtual void begin(const QString& destination) = 0;
    // `delay` in hundredths of a second (the unit GIF stores).
    virtual void addFrame(const QImage& frame, int delay) = 0;
    virtual void finish() = 0;
};
