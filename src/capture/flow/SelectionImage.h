#pragma once

#include "capture/core/SelectionResult.h"
#include "core/DisplayID.h"
#include "core/ScreenImage.h"
#include "history/CaptureKind.h"

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QRectF>
#include <optional>
#include <utility>

class CaptureCoordinator;
class QScreen;

// Turns what the user selected into the image delivery receives: a crop of the frozen
// snapshot, or a fresh capture of the display area or of the picked window.
class SelectionImage : public QObject {
    Q_OBJECT
public:
    using Snapshots = QHash<DisplayID, ScreenImage>;
    using Result = std::optional<std::pair<ScreenImage, CaptureKind>>;

    explicit SelectionImage(CaptureCoordinator& coordinator);

    // None for a cancelled selection. A picked window comes back with kind `window`
    // (on the window background when `windowBackground`), an area with `kind`; with
    // `remember` the area is stored as the last area before it is captured. Capture errors
    // fail the future.
    QFuture<Result> image(const SelectionResult& selection, const Snapshots& snapshots,
                          CaptureKind kind, bool remember, bool windowBackground = true);

    // A global rectangle (points) in the coordinates of its screen: origin at the screen's
    // top-left corner.
    static QRectF displayLocal(const QRectF& rect, const QScreen* screen);
    // The area `local` (points) of a snapshot, widened outwards to whole pixels; none when
    // it lies outside the snapshot.
    static std::optional<ScreenImage> crop(const ScreenImage& snapshot, const QRectF& local);

private:
    // Our overlay has just left the screen. Without a compositor the windows below it
    // repaint in their own time, and a grab before that shows their bare backgrounds (a
    // loaded machine makes that wait long). So the area is grabbed again until it shows
    // what `snapshot` showed when the overlay opened, or until kRepaintWaitMs have passed:
    // content that changed meanwhile never matches and is taken as it is then.
    QFuture<ScreenImage> afterRepaint(DisplayID display, const QRectF& local, bool cursor,
                                      const ScreenImage& snapshot);

    static constexpr int kRepaintWaitMs = 1000;
    static constexpr int kRepaintPollMs = 15;

    CaptureCoordinator& coordinator_;
};
