#pragma once

#include "history/HistoryItem.h"
#include "library/LibraryThumbnailCache.h"

#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;

// Draws one Library cell: the thumbnail block with its badges and hover controls, the
// title, the meta line, the marked search snippet and up to three tag chips. Geometry in
// points, relative to the cell's rectangle; the grid gives every cell the same height.
class LibraryCellPainter {
public:
    struct State {
        bool selected = false;
        bool hovering = false;
        QString query; // the raw search text
        LibraryThumbnailCache::Thumb thumb;
        qreal spinnerAngle = 0; // degrees, turned by the grid while thumbnails load
    };

    enum class Button { none, studio, favorite };

    static constexpr qreal kThumbHeight = 156;
    static constexpr qreal kGap = 8;

    // The height of a cell; with `snippets` room for two lines of search snippet.
    static qreal height(bool snippets);
    static QRectF thumbRect(const QRectF& cell);
    // The box the picture is drawn into: the whole block for media, inset by 12 otherwise.
    static QRectF pictureBox(const QRectF& cell, const HistoryItem& item);
    static LibraryThumbnailCache::Fit fit(const HistoryItem& item);
    static QRectF studioButtonRect(const QRectF& cell);
    static QRectF favoriteButtonRect(const QRectF& cell);
    // The hover control under `point`, as it shows in the given hover state.
    static Button buttonAt(const QRectF& cell, const HistoryItem& item, bool hovering,
                           QPointF point);

    static void paint(QPainter& painter, const QRectF& cell, const HistoryItem& item,
                      const State& state);

private:
    static void paintBlock(QPainter& painter, const QRectF& block, const HistoryItem& item,
                           const State& state);
    static void paintPicture(QPainter& painter, const QRectF& cell, const QRectF& block,
                             const HistoryItem& item, const State& state);
    static void paintControls(QPainter& painter, const QRectF& block, const HistoryItem& item,
                              const State& state);
    static void paintTexts(QPainter& painter, const QRectF& cell, const HistoryItem& item,
                           const State& state);
};
