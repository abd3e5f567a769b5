/*
 * Builds a row of controls once and then keeps it in step with a VideoEditorModel. A choice made
 * in a picker or the Mute box goes to a model setter; the model's changed signal then runs
 * refresh, which reads the state back into the widgets, so what is shown comes from the model. The
 * four buttons bypass the model and call the VideoEditorActions callbacks. What refresh writes
 * must not come back as user input, hence the blocked signals here and the model setters that
 * ignore an equal value.
 */
#include "recording/editor/VideoEditorBar.h"

#include "design/DS.h"
#include "design/Symbols.h"
#include "design/controls/DividerBar.h"
#include "design/controls/ElidingLabel.h"
#include "design/controls/PillSegmented.h"
#include "design/controls/PrimaryButtonStyle.h"
#include "recording/editor/VideoEditorModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

namespace {

// Each number becomes its item's data, which refresh looks up and the handlers pass to the model.
// Width 0 is the item labelled Original.
constexpr int kFrameRates[] = {10, 15, 20, 30};
constexpr int kWidths[] = {480, 640, 800, 1024, 0};

// Selects the item whose data is `value`, or none when no item has it.
void select(QComboBox* box, const QVariant& value) {
    // findData gives -1 for a value that isn't listed, and index -1 clears the box: 12 fps leaves
    // the frame rate blank.
    const QSignalBlocker block(box);
    box->setCurrentIndex(box->findData(value));
}

} // namespace

// The model is held by reference, so it has to outlive the bar. The callbacks are called without a
// check and an empty std::function throws, so each must be set by the time its button is clicked.
VideoEditorBar::VideoEditorBar(VideoEditorModel& model, VideoEditorActions actions, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , actions_(std::move(actions)) {
    setFixedHeight(barHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 0, 14, 0);
    row->setSpacing(12);

    trim_ = new QPushButton(Symbols::icon(QStringLiteral("scissors"), DS::Graphite::g200),
                            QStringLiteral("Trim"), this);
    trim_->setToolTip(QStringLiteral("Drag the yellow handles, then click Trim"));
    format_ = new PillSegmented({{false, QStringLiteral("MP4")}, {true, QStringLiteral("GIF")}},
                                model.gif(), 28, this);
    format_->setFixedWidth(110);

    fps_ = new QComboBox(this);
    fps_->setAccessibleName(QStringLiteral("Frame rate"));
    for (int fps : kFrameRates)
        fps_->addItem(QStringLiteral("%1 fps").arg(fps), fps);
    fps_->setFixedWidth(80);
    width_ = new QComboBox(this);
    width_->setAccessibleName(QStringLiteral("Width"));
    for (int w : kWidths)
        width_->addItem(w > 0 ? QStringLiteral("%1 px").arg(w) : QStringLiteral("Original"), w);
    width_->setFixedWidth(96);
    quality_ = new QComboBox(this);
    quality_->setAccessibleName(QStringLiteral("Quality"));
    // The enum travels as an int in the item data; the quality handler casts it back.
    for (MP4Quality q : allMP4Qualities)
        quality_->addItem(label(q), int(q));
    quality_->setFixedWidth(96);
    mute_ = new QCheckBox(QStringLiteral("Mute"), this);

    auto* info = new QWidget(this);
    auto* lines = new QVBoxLayout(info);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(2);
    // The info lines give way when the row is crowded (the GIF options take more room than
    // the MP4 ones), so switching the format never widens the window under the pointer.
    info_ = new ElidingLabel(info);
    info_->setFont(DS::monospacedFont(10));
    trimLine_ = new ElidingLabel(info);
    trimLine_->setFont(DS::systemFont(11, QFont::Medium));
    for (auto [label, color] : {std::pair<QLabel*, QColor>{info_, DS::Graphite::g300},
                                std::pair<QLabel*, QColor>{trimLine_, DS::accent}}) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, color);
        label->setPalette(palette);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        lines->addWidget(label);
    }

    progress_ = new QProgressBar(this);
    progress_->setTextVisible(false);
    progress_->setFixedHeight(6);
    copy_ = new QPushButton(QStringLiteral("Copy"), this);
    saveAs_ = new QPushButton(QStringLiteral("Save As…"), this);
    save_ = new PrimaryButtonStyle(QStringLiteral("Save"), 28, false, false, this);

    row->addWidget(trim_);
    row->addWidget(new DividerBar(22, this));
    row->addWidget(format_);
    row->addWidget(fps_);
    row->addWidget(width_);
    row->addWidget(quality_);
    row->addWidget(mute_);
    row->addSpacing(8);
    // Takes up the spare width, which keeps the info lines, the progress and the export buttons at
    // the right end.
    row->addStretch(1);
    row->addWidget(info);
    row->addWidget(progress_);
    row->addWidget(copy_);
    row->addWidget(saveAs_);
    row->addWidget(save_);

    connect(trim_, &QPushButton::clicked, this, [this] { actions_.trim(); });
    connect(copy_, &QPushButton::clicked, this, [this] { actions_.copy(); });
    connect(saveAs_, &QPushButton::clicked, this, [this] { actions_.saveAs(); });
    connect(save_, &QAbstractButton::clicked, this, [this] { actions_.save(); });
    connect(format_, &PillSegmented::selectionChanged, this,
            [this](const QVariant& value) { model_.setGif(value.toBool()); });
    // activated comes from the user's pick, not from setCurrentIndex, so refresh can't set off the
    // picker handlers.
    connect(fps_, &QComboBox::activated, this,
            [this](int index) { model_.setGifFPS(fps_->itemData(index).toInt()); });
    connect(width_, &QComboBox::activated, this,
            [this](int index) { model_.setGifWidth(width_->itemData(index).toInt()); });
    connect(quality_, &QComboBox::activated, this, [this](int index) {
        model_.setQuality(MP4Quality(quality_->itemData(index).toInt()));
    });
    connect(mute_, &QCheckBox::toggled, this, [this](bool on) { model_.setMute(on); });
    connect(&model_, &VideoEditorModel::changed, this, &VideoEditorBar::refresh);
    // changed reports later changes only, so the first state is loaded by hand, once every widget
    // exists.
    refresh();
}

void VideoEditorBar::refresh() {
    const bool gif = model_.gif();
    // Should this report a selection change, setGif gets the value the model already holds and
    // stops there, so no loop starts.
    format_->setSelection(gif);
    // A value not among a picker's items shows no selection; the export still uses it.
    select(fps_, model_.gifFPS());
    select(width_, model_.gifWidth());
    select(quality_, int(model_.quality()));
    {
        // Unlike activated, toggled also fires when code changes the box.
        const QSignalBlocker block(mute_);
        mute_->setChecked(model_.mute());
    }
    fps_->setVisible(gif);
    width_->setVisible(gif);
    quality_->setVisible(!gif);
    // Hiding the box leaves the model's mute value alone, so it is still set after a switch to GIF
    // and back.
    mute_->setVisible(!gif && model_.hasAudio());

    info_->setText(model_.infoText());
    trimLine_->setText(model_.trimText().value_or(QString()));
    trimLine_->setVisible(model_.trimText().has_value());

    progress_->setVisible(model_.exporting());
    // The progress is a fraction: 0.42 becomes 420 of 1000. Without a value the bar turns into a
    // narrower busy indicator.
    if (model_.progress()) {
        progress_->setRange(0, 1000);
        progress_->setValue(int(*model_.progress() * 1000));
        progress_->setFixedWidth(80);
    } else {
        progress_->setRange(0, 0); // indeterminate
        progress_->setFixedWidth(24);
    }
    // The casts give the braced list one element type, which the loop needs to deduce it.
    for (QAbstractButton* button :
         {static_cast<QAbstractButton*>(copy_), static_cast<QAbstractButton*>(saveAs_),
          static_cast<QAbstractButton*>(save_)})
        button->setEnabled(!model_.exporting());
}

void VideoEditorBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), DS::Graphite::g800);
    p.setPen(DS::Graphite::g700);
    p.drawLine(0, 0, width(), 0);
}
