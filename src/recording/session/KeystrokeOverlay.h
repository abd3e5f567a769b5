#pragma once

#include "recording/core/RecordingOptions.h"
#include "recording/session/KeystrokeModel.h"

#include <QObject>
#include <QRectF>
#include <memory>

class Defaults;
class KeyboardLayout;
class KeystrokeView;
class QSocketNotifier;
class QTimer;
class TypedKeyReader;

// The keys the user types, shown as captions in a strip along the bottom or top of the
// recorded area so that they are part of the picture. Keys are read from every application
// while the overlay is open and kept only as long as their caption shows. Size, mode,
// position and theme come from the defaults handed in ("recKeystrokeSize",
// "recKeystrokeMode", "recKeystrokePosition", "recKeystrokeStyle"), which must outlive it;
// keys are named in the layout it is handed (none: keys that type a character show "?").
class KeystrokeOverlay : public QObject {
public:
    // Shows the strip for `region` (global points) and starts listening; `reader` none:
    // nothing is heard (keys can still be fed to handle()).
    KeystrokeOverlay(const QRectF& region, const Defaults& defaults, KeyboardLayout* layout,
                     std::unique_ptr<TypedKeyReader> reader);
    // The same with a reader of the running display.
    KeystrokeOverlay(const QRectF& region, const Defaults& defaults, KeyboardLayout* layout);
    ~KeystrokeOverlay() override;

    // Stops listening, forgets the captions and hides the strip.
    void close();

    KeystrokeModel* model() const { return model_; }
    KeystrokeView* view() const { return view_; }
    // The strip's X window id, for recordings that keep it in the picture.
    quint32 windowNumber() const;

    // One key press now: shown (and the clear moved to 1.6 s later) as the mode says.
    void handle(const TypedKey& key);

    // The captions' font size: "recKeystrokeSize", at least 12 points.
    static double fontSize(const Defaults& defaults);
    // The strip for `region`: the region's width, 3 × font size + 24 points high, 24 points
    // inside the region's bottom (or top) edge.
    static QRectF strip(const QRectF& region, double fontSize, KeystrokePosition position);

private:
    void readInput();

    const Defaults& defaults_;
    std::unique_ptr<TypedKeyReader> reader_;
    QSocketNotifier* notifier_ = nullptr;
    KeystrokeModel* model_;
    KeystrokeView* view_;
    QTimer* clear_;
    bool closed_ = false;
};
