#include "scrolling/ScrollCapturePanelView.h"

#include "design/DS.h"
#include "design/Symbols.h"
#include "design/controls/PillSegmented.h"
#include "design/controls/PrimaryButtonStyle.h"
#include "design/controls/SecondaryButtonStyle.h"
#include "design/controls/TextLabel.h"
#include "design/controls/ToolButton.h"
#include "scrolling/ScrollCaptureModel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

// The stitched picture so far, scaled to fit; the direction's symbol until there is one.
class ScrollCapturePanelView::Preview : public QWidget {
public:
    explicit Preview(ScrollCaptureModel* model)
        : model_(model) {
        setMinimumHeight(40);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath well;
        well.addRoundedRect(QRectF(rect()), 10, 10);
        p.fillPath(well, QColor(255, 255, 255, 15));
        if (!model_)
            return;
        const QImage preview = model_->preview();
        if (preview.isNull()) {
            Symbols::paint(p,
                           model_->horizontal() ? QStringLiteral("arrow.right.doc.on.clipboard")
                                                : QStringLiteral("arrow.down.doc"),
                           QRectF(rect()), 34, DS::Graphite::g400);
            return;
        }
        const QRectF box = QRectF(rect()).adjusted(6, 6, -6, -6);
        QSizeF size = preview.size();
        size.scale(box.size(), Qt::KeepAspectRatio);
        QRectF target(QPointF(), size);
        target.moveCenter(box.center());
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, preview);
    }

private:
    QPointer<ScrollCaptureModel> model_;
};

namespace {
QLabel* label(const QString& text, qreal size, QFont::Weight weight, const QColor& color) {
    return TextLabel::make(text, DS::systemFont(size, weight), color);
}
} // namespace

ScrollCapturePanelView::ScrollCapturePanelView(ScrollCaptureModel* model, bool slim,
                                               QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , slim_(slim) {
    setObjectName(QStringLiteral("scrollCapturePanel"));
    auto* title = label(QStringLiteral("Scrolling Capture"), 13, QFont::DemiBold, Qt::white);
    length_ = label(QString(), 11, QFont::Medium, DS::Graphite::g300);
    length_->setFont(DS::monospacedFont(11, QFont::Medium));
    auto* cancel = new SecondaryButtonStyle(QStringLiteral("Cancel"), 28);
    auto_ = new ToolButton(QStringLiteral("play.fill"), QString(), false, false, 28);
    start_ = new PrimaryButtonStyle(QStringLiteral("Start"), 28);
    done_ = new PrimaryButtonStyle(QStringLiteral("Done"), 28);
    connect(cancel, &QAbstractButton::clicked, this, [this] {
        if (model_)
            ScrollCaptureModel::call(model_->onCancel);
    });
    connect(auto_, &QAbstractButton::clicked, this, [this] {
        if (model_)
            ScrollCaptureModel::call(model_->onAuto);
    });
    connect(start_, &QAbstractButton::clicked, this, [this] {
        if (model_)
            ScrollCaptureModel::call(model_->onStart);
    });
    connect(done_, &QAbstractButton::clicked, this, [this] {
        if (model_)
            ScrollCaptureModel::call(model_->onDone);
    });

    if (slim_) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(14, 8, 14, 8);
        row->setSpacing(10);
        row->addWidget(title);
        row->addWidget(length_);
        row->addStretch(1);
        row->addWidget(cancel);
        row->addWidget(auto_);
        row->addWidget(start_);
        row->addWidget(done_);
    } else {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(14, 14, 14, 14);
        column->setSpacing(12);
        auto* header = new QHBoxLayout;
        header->addWidget(title);
        header->addStretch(1);
        header->addWidget(length_);
        column->addLayout(header);
        direction_ = new PillSegmented(
            {{false, QStringLiteral("Vertical")}, {true, QStringLiteral("Horizontal")}}, false, 28);
        connect(direction_, &PillSegmented::selectionChanged, this, [this](const QVariant& v) {
            if (model_)
                model_->setHorizontal(v.toBool());
        });
        column->addWidget(direction_);
        preview_ = new Preview(model);
        column->addWidget(preview_, 1);
        status_ = label(QString(), 11, QFont::Normal, DS::Graphite::g300);
        status_->setWordWrap(true);
        column->addWidget(status_);
        warning_ = label(QString(), 11, QFont::Medium, DS::warning);
        warning_->setWordWrap(true);
        column->addWidget(warning_);
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(8);
        buttons->addWidget(cancel);
        buttons->addStretch(1);
        buttons->addWidget(auto_);
        buttons->addWidget(start_);
        buttons->addWidget(done_);
        column->addLayout(buttons);
    }
    if (model_)
        connect(model_, &ScrollCaptureModel::changed, this, &ScrollCapturePanelView::refresh);
    refresh();
}

QWidget* ScrollCapturePanelView::directionPicker() const {
    return direction_;
}
QWidget* ScrollCapturePanelView::autoButton() const {
    return auto_;
}
QWidget* ScrollCapturePanelView::mainButton() const {
    const bool ready = !model_ || model_->phase() == ScrollCaptureModel::Phase::ready;
    return ready ? static_cast<QWidget*>(start_) : done_;
}

void ScrollCapturePanelView::refresh() {
    if (!model_)
        return;
    using Phase = ScrollCaptureModel::Phase;
    const bool ready = model_->phase() == Phase::ready;
    const bool autoScrolling = model_->phase() == Phase::autoScrolling;
    length_->setText(ready ? QString() : model_->lengthText());
    start_->setVisible(ready);
    done_->setVisible(!ready);
    auto_->setSymbol(autoScrolling ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"));
    auto_->setToolTip(ready           ? QStringLiteral("Scroll automatically")
                      : autoScrolling ? QStringLiteral("Pause auto-scroll")
                                      : QStringLiteral("Auto-scroll"));
    if (direction_) {
        direction_->setVisible(ready);
        direction_->setSelection(model_->horizontal());
    }
    if (status_)
        status_->setText(model_->status());
    if (warning_) {
        const auto warning = model_->warning();
        warning_->setVisible(warning.has_value());
        warning_->setText(warning.value_or(QString()));
    }
    if (preview_)
        preview_->update();
}

void ScrollCapturePanelView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), DS::Graphite::g850);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), slim_ ? 10 : 16,
                           slim_ ? 10 : 16);
    p.fillPath(outline, DS::Graphite::g800);
    p.setPen(QPen(QColor(255, 255, 255, 26), 1));
    p.drawPath(outline);
}
