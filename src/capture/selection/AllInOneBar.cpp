/*
 * Shows a floating panel of capture controls beside the selected area and passes its clicks and
 * keys to the overlay controller. The constructor wires the view's closures, the panel's key
 * handler and the opacity animation. After that update() drives everything: an area fills in the
 * size texts, moves the panel and fades it in, and no area fades it out and then hides it. The
 * aspect lock runs the other way, from the view through setAspect() into the controller and the
 * active selection.
 */
#include "capture/selection/AllInOneBar.h"

#include "capture/selection/AllInOneBarView.h"
#include "capture/selection/AllInOneModel.h"
#include "capture/selection/SelectionOverlayController.h"
#include "capture/selection/SelectionView.h"
#include "core/TestLog.h"
#include "design/DS.h"
#include "design/GlassSurface.h"
#include "design/KeyPanel.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

AllInOneBar::AllInOneBar(SelectionOverlayController* controller)
    : controller_(controller)
    , model_(new AllInOneModel(this))
    , panel_(new KeyPanel)
    , fade_(new QVariantAnimation(this)) {
    // Set before the view is built, because the view reads the model's aspect for its button and
    // menu.
    model_->setAspect(controller->aspect());

    // Each closure holds the controller weakly: after it is gone, nothing happens.
    const QPointer<SelectionOverlayController> owner(controller);
    AllInOneBarView::Actions actions;
    actions.perform = [owner](AllInOneAction action) {
        if (owner)
            owner->perform(action);
    };
    actions.window = [owner] {
        if (owner)
            owner->toggleMode();
    };
    actions.fullscreen = [owner] {
        if (owner)
            owner->performFullscreen();
    };
    actions.cancel = [owner] {
        if (owner)
            owner->finish(SelectionResult::cancelled());
    };
    actions.applySize = [owner](double width, double height) {
        if (owner)
            owner->setSize(width, height);
    };
    // This closure may hold the bar itself: the view lives inside the panel, which the bar's
    // destructor deletes. setAspect() checks the controller.
    actions.setAspect = [this](std::optional<double> aspect) { setAspect(aspect); };

    if (GlassSurface::translucencyAvailable()) {
        panel_->setAttribute(Qt::WA_TranslucentBackground);
        panel_->setAttribute(Qt::WA_NoSystemBackground);
    }
    auto* layout = new QVBoxLayout(panel_);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ =
        new AllInOneBarView(model_, std::move(actions), AllInOneBarView::standardAspects(), panel_);
    layout->addWidget(view_);
    panel_->adjustSize();
    // The size is fixed before the mask is made, since the fallback mask is built from the panel's
    // rectangle.
    panel_->setFixedSize(panel_->sizeHint());
    // Without translucency the corners can't be see-through, so the window is cut to shape: by the
    // view's own mask if it has one, else by a rounded rectangle of radius 16.
    if (!GlassSurface::translucencyAvailable())
        panel_->setMask(view_->mask().isEmpty()
                            ? QRegion(DS::continuousRoundedRect(QRectF(panel_->rect()), 16)
                                          .toFillPolygon()
                                          .toPolygon())
                            : view_->mask());

    panel_->onKey = [owner](QKeyEvent* event) {
        if (!owner)
            return;
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            owner->perform(AllInOneAction::screenshot);
        else if (event->key() == Qt::Key_Escape)
            owner->finish(SelectionResult::cancelled());
    };
    // A menu takes keyboard and pointer for itself and lets them go when it closes.
    connect(view_->aspectMenu(), &QMenu::aboutToHide, this, [owner] {
        // Deferred to the next pass of the event loop, because aboutToHide comes while the menu is
        // still open and holding its grab.
        QTimer::singleShot(0, owner, [owner] {
            if (owner)
                owner->reassertGrab();
        });
    });

    fade_->setStartValue(0.0);
    connect(fade_, &QVariantAnimation::valueChanged, panel_,
            [this](const QVariant& value) { panel_->setWindowOpacity(value.toDouble()); });
}

AllInOneBar::~AllInOneBar() {
    // The panel is a window without a parent, so nothing else deletes it; the model and the
    // animation are children of the bar.
    delete panel_;
}

// A panel on its way to opacity 0 is still visible to Qt but already counts as not shown.
bool AllInOneBar::isShown() const {
    return panel_->isVisible() &&
           !(fade_->state() == QAbstractAnimation::Running && fade_->endValue().toDouble() == 0.0);
}

void AllInOneBar::close() {
    // Stopped first, so that no later animation step changes the opacity of the hidden panel.
    fade_->stop();
    panel_->hide();
}

void AllInOneBar::fade(double to, int msecs) {
    fade_->stop();
    fade_->setStartValue(panel_->windowOpacity());
    fade_->setEndValue(to);
    fade_->setDuration(msecs);
    fade_->start();
}

void AllInOneBar::update(const std::optional<QRectF>& area, QScreen* screen) {
    if (!area) {
        if (!panel_->isVisible())
            return;
        fade(0, 120);
        // Stopping an animation midway does not emit finished, so this connection can outlast its
        // own fade-out and fire at the end of a later fade-in. The opacity is 1 by then, hence the
        // test before hiding.
        connect(
            fade_, &QVariantAnimation::finished, panel_,
            [this] {
                // A fade-in started meanwhile keeps the panel.
                if (panel_->windowOpacity() == 0.0)
                    panel_->hide();
            },
            Qt::SingleShotConnection);
        return; // the size texts keep their last values
    }
    model_->showSize(area->size());
    // Without a screen the area itself serves as the free part.
    const QRectF visible = screen ? QRectF(screen->availableGeometry()) : *area;
    panel_->move(placement(*area, panel_->size(), visible).toPoint());
    // A panel that is fully opaque and at rest is only moved, which is the usual case during a
    // drag. A hidden or half-faded one is raised and faded in.
    if (!panel_->isVisible() || panel_->windowOpacity() < 1.0 ||
        fade_->state() == QAbstractAnimation::Running) {
        if (!panel_->isVisible()) {
            // Made transparent before it is shown, or it would flash at its old opacity before the
            // fade begins.
            panel_->setWindowOpacity(0);
            panel_->show();
            logOpened();
        }
        panel_->raise();
        fade(1, 160);
    }
}

void AllInOneBar::logOpened() {
    if (!TestLog::enabled())
        return;
    // Where each capture button is on the screen, so that a test can click it.
    panel_->layout()->activate();
    QJsonObject fields{{"window", "all-in-one-bar"}};
    for (AllInOneAction action :
         {AllInOneAction::screenshot, AllInOneAction::scrolling, AllInOneAction::record,
          AllInOneAction::gif, AllInOneAction::text}) {
        // Used without a null check: each action in this list needs a button registered in the
        // view.
        const QAbstractButton* button = view_->actionButton(action);
        const QPoint centre = button->mapToGlobal(button->rect().center());
        fields.insert(toString(action) + "X", centre.x());
        fields.insert(toString(action) + "Y", centre.y());
    }
    TestLog::record(QStringLiteral("window-opened"), fields);
}

// With a free part of 1440 × 900 and a panel 54 high, an area ending at 500 puts the panel at 514.
// One ending at 860 would put it at 874, past the limit of 892, so it goes to 860 - 14 - 54 = 792.
// An area ending at 1000 fails both tests, and the panel rests at 892 - 54 = 838.
QPointF AllInOneBar::placement(const QRectF& area, QSizeF panel, const QRectF& visible) {
    const double w = panel.width(), h = panel.height();
    double x = area.center().x() - w / 2;
    double y = area.bottom() + 14; // the panel's top 14 points below the area
    if (y + h > visible.bottom() - 8)
        y = area.bottom() - 14 - h; // over the area's lower part
    if (y + h > visible.bottom() - 8)
        y = visible.bottom() - 8 - h;
    x = std::max(x, visible.left() + 8);
    x = std::min(visible.right() - w - 8, x); // the right margin wins on a narrow screen
    return QPointF(x, y);
}

// An area 1600 wide with its top at 500, locked to 16:9 in bounds of 1920 × 1080, becomes 900 high
// and moves up to 180. If the height is capped by the bounds, the width shrinks with it, so the
// ratio holds. The ratio must be above zero; setAspect() sees to that.
QRectF AllInOneBar::lockedArea(const QRectF& area, double ratio, QSizeF bounds) {
    const double height = std::min(area.width() / ratio, bounds.height());
    const double top = std::min(area.top(), bounds.height() - height);
    return QRectF(area.left(), top, ratio * height, height);
}

void AllInOneBar::setAspect(std::optional<double> aspect) {
    if (!controller_)
        return;
    controller_->setAspect(aspect);
    if (!aspect || *aspect <= 0)
        return; // free: the area stays as it is
    SelectionView* view = controller_->activeView();
    if (!view || !view->input().selection)
        return; // the next drag uses the ratio
    SelectionInput& input = view->input();
    // The input gets the fitted area first, so that refresh() and selectionChanged() both work
    // with the new one.
    input.setSelection(lockedArea(*input.selection, *aspect, input.bounds().size()));
    view->refresh();
    controller_->selectionChanged(input);
}
