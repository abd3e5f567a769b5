/*
 * Builds the caption panel and connects its parts: CaptionCueList supplies the rows,
 * CaptionRowDelegate paints them and reports clicks, and the slots here turn those clicks into a
 * seek, a removal or an open text field. Typed text bypasses setText() and goes from the delegate
 * to the list model.
 */
#include "studio/window/CaptionEditor.h"

#include "design/DS.h"
#include "design/controls/TextLabel.h"
#include "studio/window/CaptionCueList.h"
#include "studio/window/CaptionRowDelegate.h"
#include "studio/window/StudioModel.h"

#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPersistentModelIndex>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace {
constexpr int kPadding = 14;
} // namespace

CaptionEditor::CaptionEditor(StudioModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , cues_(new CaptionCueList(model, this))
    , delegate_(new CaptionRowDelegate(this)) {
    setObjectName(QStringLiteral("captionEditor"));
    setFixedSize(kWidth, kHeight);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(10);
    column->addWidget(TextLabel::make(QStringLiteral("Captions"),
                                      DS::systemFont(13, QFont::DemiBold), Qt::white, this));

    list_ = new QListView(this);
    list_->setFrameShape(QFrame::NoFrame);
    // Always shown, so the rows keep their width when the number of cues changes.
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    // Only the explicit edit() call below opens a field, not a double click or a key.
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setFocusPolicy(Qt::NoFocus);
    // Every row is as high as the first: the list never measures the rows it does not show.
    list_->setUniformItemSizes(true);
    // Neither the list nor its viewport fills its background, so the colour from paintEvent()
    // shows between the rows.
    list_->viewport()->setAutoFillBackground(false);
    list_->setAutoFillBackground(false);
    // The view takes ownership of neither the delegate nor the model; both are children of this
    // editor.
    list_->setItemDelegate(delegate_);
    list_->setModel(cues_);
    column->addWidget(list_, 1);

    connect(delegate_, &CaptionRowDelegate::seekRequested, this, &CaptionEditor::seekTo);
    connect(delegate_, &CaptionRowDelegate::removeRequested, this, &CaptionEditor::remove);
    // The field opens once the click that asked for it is over.
    connect(delegate_, &CaptionRowDelegate::editRequested, this, [this](const QModelIndex& i) {
        // A plain index could go stale before the timer fires. The persistent one follows its row
        // or turns invalid if the row is removed or the list is reset, and then nothing opens.
        const QPersistentModelIndex row(i);
        QTimer::singleShot(0, list_, [this, row] {
            if (row.isValid())
                list_->edit(row);
        });
    });
}

void CaptionEditor::seekTo(int row) {
    if (row < 0 || row >= cues_->rowCount())
        return;
    // Source time, within the recording.
    const double start = cues_->cue(row).start;
    // With a duration of 10 s, a cue starting at 12.5 s seeks to 10 and a negative start seeks to
    // 0.
    model_.seek(std::max(0.0, std::min(start, model_.duration())));
}

void CaptionEditor::setText(int row, const QString& text) {
    // A row outside the list gives an invalid index, which setData() refuses.
    cues_->setData(cues_->index(row), text, Qt::EditRole);
}

void CaptionEditor::remove(int row) {
    cues_->remove(row);
}

void CaptionEditor::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), DS::Graphite::g800);
}
