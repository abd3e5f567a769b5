#pragma once

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <optional>

class AllInOneBarView;
class AllInOneModel;
class KeyPanel;
class QScreen;
class QVariantAnimation;
class SelectionOverlayController;

// The floating capture bar of an all-in-one overlay: a key panel holding the bar's view,
// placed under the area the user drags and faded in and out as the area comes and goes.
// Every control calls back into the overlay controller, and does nothing once it is gone.
class AllInOneBar : public QObject {
public:
    explicit AllInOneBar(SelectionOverlayController* controller);
    ~AllInOneBar() override;

    // The area changed (global points) or is about to be reset (none); `screen` holds it.
    void update(const std::optional<QRectF>& area, QScreen* screen);
    // Orders the panel out at once.
    void close();

    KeyPanel* panel() const { return panel_; }
    AllInOneModel* model() const { return model_; }
    AllInOneBarView* view() const { return view_; }
    // Visible or fading in: shown from the next update with an area until faded out.
    bool isShown() const;

    // The aspect lock: stores the ratio and fits the active area to it.
    void setAspect(std::optional<double> aspect);

    // Where the panel of `panel` size goes for `area` on a screen whose free part is
    // `visible`: centred 14 points below the area, else over the area's lower part, never
    // closer than 8 points to the free part's edges (bottom, left, right).
    static QPointF placement(const QRectF& area, QSizeF panel, const QRectF& visible);
    // `area` fitted to `ratio` inside `bounds`: same left and top edge, the height from the
    // width (at most the bounds' height), resting on the bottom edge when it would pass it.
    static QRectF lockedArea(const QRectF& area, double ratio, QSizeF bounds);

private:
    void fade(double to, int msecs);
    // The "window-opened" test event, with the centre of every capture button.
    void logOpened();

    QPointer<SelectionOverlayController> controller_;
    AllInOneModel* model_;
    KeyPanel* panel_;
    AllInOneBarView* view_;
    QVariantAnimation* fade_;
};
