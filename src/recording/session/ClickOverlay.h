#pragma once

#include "platform/input/RawInputReader.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <memory>

class Defaults;
class PassThroughPanel;
class QSocketNotifier;
class QTimer;

// Rings that grow and fade where the user presses a mouse button inside the recorded area,
// drawn in a pass-through panel exactly over the area so that they are part of the picture.
// Presses are read from the raw input of every application while the overlay is open;
// the wheel's buttons (4 to 7) draw nothing. Colour, size and style come from the defaults
// handed in ("recClickColor", "recClickSize", "recClickStyle"), which must outlive it.
class ClickOverlay : public QObject {
public:
    // Shows the overlay over `region` (global points) and starts listening; `reader` none:
    // nothing is heard (presses can still be fed to press()).
    ClickOverlay(const QRectF& region, const Defaults& defaults,
                 std::unique_ptr<RawInputReader> reader);
    // The same with a reader of the running display.
    ClickOverlay(const QRectF& region, const Defaults& defaults);
    ~ClickOverlay() override;

    // Stops listening and hides the overlay.
    void close();

    QRectF region() const { return region_; }
    PassThroughPanel* panel() const;
    // The panel's X window id, for recordings that keep it in the picture.
    quint32 windowNumber() const;

    // A press of mouse `button` with the pointer at `at` (global points): a ring when the
    // point lies in the region and the button is not one of the wheel's.
    void press(int button, QPointF at);
    // Rings still animating.
    int rippleCount() const;

    // The ring's full diameter: "recClickSize", at least 16 points.
    static double diameter(const Defaults& defaults);
    // Left, middle, right and the two side buttons; never the wheel (4 to 7).
    static bool ripples(int button);

    // One ring `age` seconds after its press: its scale (0.35 to 1) and opacity (1 to 0).
    // Both follow an ease-out over the ring's 0.55 s: the scale grows during the first
    // 0.25 s of eased time, and the ring fades from 0.15 s to 0.4 s and stays faded.
    struct Frame {
        double scale = 1;
        double opacity = 0;
    };
    static Frame frameAt(double age);
    static constexpr double kLifetime = 0.55;

private:
    void readInput();
    void tick();

    QRectF region_;
    std::unique_ptr<RawInputReader> reader_;
    QSocketNotifier* notifier_ = nullptr;
    QTimer* timer_;
    bool closed_ = false;
    class View;
    View* view_;
};
