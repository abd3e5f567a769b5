#pragma once

#include "recording/core/RecordingChoices.h"

#include <QFuture>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <functional>
#include <optional>

class KeyPanel;
class QScreen;
class Defaults;
class RecordingSetupModel;
class RecordingSetupView;

// The floating setup bar shown under the area chosen for a recording, before anything is
// recorded. It sits above everything and takes the keyboard when shown (no grab, so other
// windows stay typeable): Return or keypad Enter starts, Esc cancels. A bar serves one start
// road: once answered it hides and is not shown again.
class RecordingSetupPanel : public QObject {
public:
    // `region` in global points; `screen` holds it (none: the primary screen); the toggles'
    // defaults are kept in `defaults`. Places the bar without showing it.
    RecordingSetupPanel(const QRectF& region, QScreen* screen, bool gif, Defaults& defaults,
                        QObject* parent = nullptr);
    ~RecordingSetupPanel() override;

    KeyPanel* panel() const { return panel_; }
    RecordingSetupModel* model() const { return model_; }
    RecordingSetupView* view() const { return view_; }

    // Shows the bar and gives the choices when the user starts, none when they cancel. Only
    // the first answer counts; the bar hides on it.
    QFuture<std::optional<RecordingChoices>> run();
    // After the recorded window was resized: the size text follows `region`, and the bar
    // moves under it.
    void move(const QRectF& region);

    // Where a bar of `size` (its transparent margin included) goes for `region` on a screen
    // whose free part is `visible`: centred with its top 14 points below the region; when
    // its bottom would come within 8 points of the free part's bottom, inside the region
    // with its bottom 24 points above the region's bottom; at least 8 points from the free
    // part's left edge, then from its right edge (which wins on a narrow screen).
    static QPointF origin(QSizeF size, const QRectF& region, const QRectF& visible);

private:
    QRectF visibleArea() const;

    QScreen* screen_;
    // Answers a waiting run() (none when the bar is destroyed unanswered).
    std::function<void(std::optional<RecordingChoices>)> answer_;
    RecordingSetupModel* model_;
    KeyPanel* panel_;
    RecordingSetupView* view_;
};
