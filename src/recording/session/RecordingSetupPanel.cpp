/*
 * Puts the setup bar in a window of its own near the region and turns the user's answer into a
 * future. The constructor builds and places everything unshown; run() then ties start and cancel
 * to one answer closure and shows the window. Return, Enter and Esc call the same model callbacks
 * as the view's buttons, so keys and clicks end on one path.
 */
#include "recording/session/RecordingSetupPanel.h"

#include "core/TestLog.h"
#include "design/GlassSurface.h"
#include "design/KeyPanel.h"
#include "recording/session/RecordingSetupModel.h"
#include "recording/session/RecordingSetupView.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QPromise>
#include <QScreen>
#include <QVBoxLayout>
#include <memory>

RecordingSetupPanel::RecordingSetupPanel(const QRectF& region, QScreen* screen, bool gif,
                                         Defaults& defaults, QObject* parent)
    : QObject(parent)
    , screen_(screen ? screen : QGuiApplication::primaryScreen())
    , model_(new RecordingSetupModel(gif, region.size(), defaults, this))
    , panel_(new KeyPanel) {
    panel_->setObjectName(QStringLiteral("recordingSetup"));
    // The margin round the glass is see-through where a compositor blends; elsewhere the
    // window is cut to the glass.
    panel_->setAttribute(Qt::WA_TranslucentBackground);
    panel_->setAttribute(Qt::WA_NoSystemBackground);
    auto* layout = new QVBoxLayout(panel_);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new RecordingSetupView(model_, panel_);
    layout->addWidget(view_);
    connect(model_, &RecordingSetupModel::changed, this, [this] {
        // A wider Record GIF button or size text changes the bar's width: keep it centred.
        const QPoint centre = panel_->geometry().center();
        // The view connected its sync() to changed() first, in its constructor, and Qt calls slots
        // in connection order, so its size is already the new one here.
        panel_->setFixedSize(view_->size());
        if (!GlassSurface::translucencyAvailable())
            panel_->setMask(view_->opaqueShape());
        panel_->move(centre.x() - panel_->width() / 2, panel_->y());
    });
    panel_->setFixedSize(view_->size());
    if (!GlassSurface::translucencyAvailable())
        panel_->setMask(view_->opaqueShape());
    panel_->move(origin(panel_->size(), region, visibleArea()).toPoint());

    // The bar owns the panel and the model: the closure looks the bar up weakly.
    const QPointer<RecordingSetupPanel> self(this);
    panel_->onKey = [self](QKeyEvent* event) {
        if (!self)
            return;
        RecordingSetupModel* model = self->model_;
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            if (model->onStart)
                model->onStart();
        } else if (event->key() == Qt::Key_Escape) {
            if (model->onCancel)
                model->onCancel();
        }
    };
}

RecordingSetupPanel::~RecordingSetupPanel() {
    // Must precede the delete: the weak pointer is still set during this destructor body, so an
    // unanswered closure hides panel_. After an earlier answer the call does nothing.
    if (answer_)
        answer_(std::nullopt);
    // The panel has no parent, so it is deleted by hand and takes its child view along; the model,
    // a child of this object, goes after them.
    delete panel_;
}

QRectF RecordingSetupPanel::visibleArea() const {
    return screen_ ? QRectF(screen_->availableGeometry()) : QRectF(0, 0, 1e6, 1e6);
}

QFuture<std::optional<RecordingChoices>> RecordingSetupPanel::run() {
    auto promise = std::make_shared<QPromise<std::optional<RecordingChoices>>>();
    QFuture<std::optional<RecordingChoices>> future = promise->future();
    promise->start();
    // std::function needs copyable closures and QPromise can't be copied, so the copies in
    // answer_, onStart and onCancel share one promise and one flag.
    auto answered = std::make_shared<bool>(false);
    const QPointer<RecordingSetupPanel> self(this);
    const auto answer = [self, promise, answered](std::optional<RecordingChoices> value) {
        // The flag is set before the future finishes, so a continuation that destroys the bar, and
        // so calls this again from the destructor, returns here.
        if (*answered)
            return;
        *answered = true;
        if (self)
            self->panel_->hide();
        promise->addResult(value);
        promise->finish();
    };
    answer_ = answer;
    model_->onStart = [self, answer] {
        if (self)
            answer(self->model_->choices()); // the toggles as they are at this moment
    };
    model_->onCancel = [answer] { answer(std::nullopt); };

    panel_->show();
    panel_->raise();
    panel_->takeKeyboard(); // Return and Esc reach the bar by focus
    TestLog::record(
        QStringLiteral("window-opened"),
        {{"window", "recording-setup"}, {"windowID", QString::number(panel_->winId())}});
    return future;
}

void RecordingSetupPanel::move(const QRectF& region) {
    // An unchanged text emits nothing, so size and place are set below in either case; they also
    // replace the centring done by the changed() handler.
    model_->setSizeText(RecordingSetupModel::sizeText(region.size()));
    panel_->setFixedSize(view_->size());
    panel_->move(origin(panel_->size(), region, visibleArea()).toPoint());
    panel_->repaint();
}

QPointF RecordingSetupPanel::origin(QSizeF size, const QRectF& region, const QRectF& visible) {
    double x = region.center().x() - size.width() / 2;
    double y = region.bottom() + 14;
    // With a bar 100 high and the free part ending at 1040, a region bottom of 700 gives 714; a
    // bottom of 1000 gives 1014, whose end at 1114 passes 1032, so y becomes 876.
    if (y + size.height() > visible.bottom() - 8) // no room below the region
        y = region.bottom() - 24 - size.height();
    if (x <= visible.left() + 8)
        x = visible.left() + 8;
    // A bar 500 wide on a free part from 0 to 400 gets 8 from the left rule, then min(8, -108), so
    // it runs off the left edge.
    x = std::min(x, visible.right() - size.width() - 8); // last: the right margin wins
    return QPointF(x, y);
}
