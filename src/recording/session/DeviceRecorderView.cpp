/*
 * Paints the preview itself and leaves the picker, caption and button to child widgets. State
 * flows one way: refresh() reads the controller and rewrites the widgets, while a picker choice or
 * a button click only calls the controller. A changed device list, elapsed time or recording state
 * therefore reaches the widgets only when refresh() is called again. The preview image and the
 * status text are not kept here; paintEvent asks the controller for them on each repaint.
 */
#include "recording/session/DeviceRecorderView.h"

#include "design/DS.h"
#include "design/Symbols.h"
#include "design/controls/PrimaryButtonStyle.h"
#include "export/MediaExport.h"
#include "recording/session/DeviceRecorderController.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

DeviceRecorderView::DeviceRecorderView(DeviceRecorderController& controller)
    : controller_(controller) {
    setObjectName("DeviceRecorderWindow");
    setWindowTitle(DeviceRecorderController::kTitle);
    setFixedSize(420, 640);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, DS::Graphite::g850);
    setPalette(palette);
    setAutoFillBackground(true);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(14);
    // An empty widget that claims the space left above the controls through its stretch of 1. The
    // view paints the preview on itself beneath it, and mouse events pass through to the view.
    previewSpace_ = new QWidget(this);
    previewSpace_->setAttribute(Qt::WA_TransparentForMouseEvents);
    previewSpace_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    column->addWidget(previewSpace_, 1);

    picker_ = new QComboBox(this);
    picker_->setAccessibleName(QStringLiteral("Device"));
    column->addWidget(picker_);
    // Both guards are needed: refresh() moves the index while it rebuilds the list, and an emptied
    // list reports -1, which has no device behind it.
    connect(picker_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (updating_ || index < 0)
            return;
        controller_.select(picker_->itemData(index).toString());
    });

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    caption_ = new QLabel(this);
    row->addWidget(caption_, 0, Qt::AlignVCenter);
    row->addStretch(1);
    record_ = new PrimaryButtonStyle(QStringLiteral("Record"), 34, true, false, this);
    row->addWidget(record_, 0, Qt::AlignVCenter);
    column->addLayout(row);
    connect(record_, &QAbstractButton::clicked, this, [this] { controller_.toggleRecording(); });
    // Comes last because refresh() uses the picker, the caption and the button without checking
    // them.
    refresh();
}

QRect DeviceRecorderView::previewArea() const {
    return previewSpace_->geometry();
}

void DeviceRecorderView::refresh() {
    // Clearing, filling and setting the index can each emit currentIndexChanged. Without this
    // flag, adding the first device would select it in the controller and override the present
    // choice.
    updating_ = true;
    const QList<MediaDeviceInfo>& devices = controller_.devices();
    picker_->clear();
    for (const MediaDeviceInfo& device : devices)
        picker_->addItem(device.name, device.id);
    // When no entry carries the ID, findData() gives -1 and the picker shows no selection.
    picker_->setCurrentIndex(picker_->findData(controller_.selectedID().value_or(QString())));
    picker_->setVisible(!devices.isEmpty());
    picker_->setEnabled(!controller_.isRecording());
    updating_ = false;

    // Digits of one width, so the running time does not jitter.
    caption_->setFont(controller_.isRecording() ? DS::monospacedFont(13, QFont::DemiBold)
                                                : DS::systemFont(11.5));
    caption_->setStyleSheet(
        QStringLiteral("color: %1")
            .arg(controller_.isRecording() ? QStringLiteral("white") : DS::Graphite::g300.name()));
    caption_->setText(controller_.isRecording() ? MediaExport::durationString(controller_.elapsed())
                                                : QStringLiteral("Records the picture and sound"));
    // A round mark while idle, a square one while recording.
    record_->setText(controller_.isRecording() ? QStringLiteral("■  Stop")
                                               : QStringLiteral("●  Record"));
    record_->updateGeometry();
    record_->setEnabled(!devices.isEmpty());
    // The preview and the status text are painted rather than held in widgets, so they need a
    // repaint of their own.
    update();
}

void DeviceRecorderView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF area = previewArea();
    QPainterPath shape = DS::continuousRoundedRect(area, 16);
    p.fillPath(shape, QColor(0, 0, 0, int(0.6 * 255)));
    const QImage& preview = controller_.preview();
    if (!preview.isNull() && !controller_.devices().isEmpty()) {
        // The whole picture, letterboxed.
        const QSizeF size = QSizeF(preview.size()).scaled(area.size(), Qt::KeepAspectRatio);
        // Centres the scaled picture. A 1000 × 2000 picture in a 384 × 500 area becomes 250 × 500,
        // with 67 points free on either side.
        const QRectF target(area.center().x() - size.width() / 2,
                            area.center().y() - size.height() / 2, size.width(), size.height());
        // Keeps the picture's corners inside the rounded shape where it reaches the edge of the
        // area.
        p.setClipPath(shape);
        p.drawImage(target, preview);
        p.setClipping(false);
    }
    if (controller_.devices().isEmpty()) {
        const QRectF inner = area.adjusted(24, 24, -24, -24);
        // The symbol ends 4 points above the middle and the text starts 10 points below the
        // symbol, so the pair sits around the centre of the area.
        const QRectF symbol(inner.left(), inner.center().y() - 60, inner.width(), 56);
        Symbols::paint(p, QStringLiteral("iphone.gen3"), symbol, 40, DS::Graphite::g300);
        p.setPen(DS::Graphite::g200);
        p.setFont(DS::systemFont(12.5));
        p.drawText(QRectF(inner.left(), symbol.bottom() + 10, inner.width(), 120),
                   Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, controller_.status());
    }
}

void DeviceRecorderView::closeEvent(QCloseEvent* event) {
    // The base class handles the event before the controller hears of it, and nothing here touches
    // the view after that call.
    QWidget::closeEvent(event);
    controller_.windowWillClose();
}
