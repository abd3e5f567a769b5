#pragma once

#include "core/ScreenImage.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <optional>

class AnnotateDocument;
class QMimeData;

// Images dropped or pasted onto the annotation canvas become image layers. Dropped files
// are read and decoded on a worker with the size cap of every outside image; the i-th image
// file is centred at the drop point + (24·i, 24·i), and an unreadable file still uses up its
// offset. Without any file that loads, an image carried by the data itself is used.
class AnnotateCanvasDrop : public QObject {
    Q_OBJECT
public:
    static constexpr double spacing = 24;

    AnnotateCanvasDrop(AnnotateDocument& doc, QObject* parent);

    // Whether the data offers an image: local image files (judged by their names) or image
    // data. Reads no file.
    static bool offersImage(const QMimeData* mime);
    // The image the data itself carries, decoded within the caps, with the scale its
    // resolution stands for (at least 1). None without one.
    static std::optional<ScreenImage> image(const QMimeData* mime);

    // Starts adding the dropped images centred around document point `d`; false when the
    // data offers none. dropFinished() tells how many layers were added.
    bool drop(const QMimeData* mime, QPointF d);

Q_SIGNALS:
    void dropFinished(int layersAdded);

private:
    QPointer<AnnotateDocument> doc_;
};
