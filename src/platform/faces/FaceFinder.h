#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <memory>

// Finds human faces in a bitmap. Blocking: call it from a worker thread. Safe to call from
// several threads at once.
class FaceFinder {
public:
    virtual ~FaceFinder() = default;

    // Face boxes in image pixels (top-left origin), each inside the image. Throws a UserError
    // when the detector cannot be loaded.
    virtual QList<QRect> findFaces(const QImage& image) = 0;

    // The finder of this system. The shell makes one and hands it to what finds faces.
    static std::unique_ptr<FaceFinder> create();
};
