/*
 * Builds the window's content once, in the constructor, as nested layouts: a row holding the
 * editor column, a divider and the inspector. The model and the actions are passed on to the parts
 * that need them. Translucent fills paint the preview and the dividers, so their final shade
 * depends on the root's background.
 */
#include "studio/window/StudioRootView.h"

#include "design/DS.h"
#include "studio/window/EffectAreaEditor.h"
#include "studio/window/StudioInspector.h"
#include "studio/window/StudioModel.h"
#include "studio/window/StudioPlayerView.h"
#include "studio/window/StudioTimeline.h"
#include "studio/window/StudioTransport.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// A widget that fills itself with one colour.
class Fill : public QWidget {
public:
    Fill(QColor color, QWidget* parent)
        : QWidget(parent)
        , color_(color) {}

protected:
    // A translucent colour blends with the parent's background, which Qt paints first because this
    // widget is not marked opaque.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), color_); }

private:
    QColor color_;
};

// A one-point divider line, white at 10 % on the dark window.
QWidget* divider(Qt::Orientation orientation, QWidget* parent) {
    auto* line = new Fill(QColor(255, 255, 255, 26), parent);
    // Only the thickness is fixed; the layout stretches the line along its other side.
    if (orientation == Qt::Horizontal)
        line->setFixedHeight(1);
    else
        line->setFixedWidth(1);
    return line;
}

} // namespace

StudioRootView::StudioRootView(StudioModel& model, const StudioActions& actions,
                               StudioPlayerView* player, QWidget* parent)
    : QWidget(parent)
    , player_(player) {
    // Makes Qt fill the root with the palette's Window colour, the base under the translucent
    // fills.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, DS::Graphite::g850);
    setPalette(palette);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The preview: black at 85 % over the window, the picture inset on every side.
    preview_ = new Fill(QColor(0, 0, 0, 217), this);
    preview_->setObjectName(QStringLiteral("preview"));
    preview_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* inset = new QVBoxLayout(preview_);
    inset->setContentsMargins(kPreviewMargin, kPreviewMargin, kPreviewMargin, kPreviewMargin);
    // The layout reparents the player's view to the preview, which then deletes it if it is still
    // a child. This comes before the effect-area editor is created, since later siblings stack on
    // top.
    inset->addWidget(player_);
    // Over the whole preview, above the player's picture.
    effectArea_ = new EffectAreaEditor(model, preview_);
    // The stretch of 1 gives the preview the column's spare height.
    column->addWidget(preview_, 1);

    transport_ = new StudioTransport(model, actions, this);
    column->addWidget(transport_);
    column->addWidget(divider(Qt::Horizontal, this));

    // 180 points high with a camera lane, 150 without.
    timeline_ = new StudioTimeline(model, this);
    column->addWidget(timeline_);

    row->addLayout(column, 1);
    row->addWidget(divider(Qt::Vertical, this));

    inspector_ = new StudioInspector(model, actions, this);
    row->addWidget(inspector_);
}
