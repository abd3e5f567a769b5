#pragma once

#include "design/PassThroughPanel.h"
#include "recording/core/RecordingOptions.h"
#include "recording/session/KeystrokeModel.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QRectF>
#include <QTimer>

// The strip of key captions along the bottom (or top) of the recorded area: the model's
// captions as rounded key caps side by side, centred, each fading and growing in from 90 %
// as it appears; cleared captions fade out together over 0.3 s.
class KeystrokeView : public PassThroughPanel {
public:
    KeystrokeView(KeystrokeModel* model, double fontSize, OverlayTheme theme, bool top);

    // Where each caption lies in the strip now (fully appeared), in the model's order.
    QList<QRectF> captionRects() const;
    QFont captionFont() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    struct Shown {
        KeystrokeModel::Item item;
        QRectF rect;
        double appear = 1;  // 0 to 1
        double opacity = 1; // of the whole caption
    };
    QList<Shown> layout() const;
    void modelChanged();
    void animate();

    KeystrokeModel* model_;
    double fontSize_;
    OverlayTheme theme_;
    bool top_;
    QHash<QUuid, QElapsedTimer> appeared_;
    QList<KeystrokeModel::Item> leaving_; // the captions of the last clear, fading out
    QElapsedTimer leavingSince_;
    QTimer animation_;
};
