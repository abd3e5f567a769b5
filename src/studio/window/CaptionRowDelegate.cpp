/*
 * Paints a caption row and handles its mouse input and text field. The same three rectangles serve
 * painting, hit testing, the tooltip and the placement of the line edit, so what is seen and what
 * is clicked stay in step. Clicks leave as signals for the owner to act on. Typing runs from
 * textEdited through commitData to setModelData(), and the changed row comes back through
 * setEditorData().
 */
#include "studio/window/CaptionRowDelegate.h"

#include "design/DS.h"
#include "design/Symbols.h"
#include "design/controls/ControlPainting.h"
#include "export/MediaExport.h"
#include "studio/window/CaptionCueList.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace {
constexpr qreal kFieldRadius = 5;
constexpr int kTextInset = 6;
const QString kRemoveHelp = QStringLiteral("Remove this caption");
} // namespace

QRect CaptionRowDelegate::timeRect(const QRect& row) {
    return QRect(row.left(), row.top(), kTimeWidth, kFieldHeight);
}

QRect CaptionRowDelegate::removeRect(const QRect& row) {
    // QRect::right() is the last column inside the rectangle, hence the + 1: in a row 400 wide
    // starting at 0, the button starts at 382 and ends on column 399.
    return QRect(row.right() + 1 - kRemoveWidth, row.top(), kRemoveWidth, kFieldHeight);
}

QRect CaptionRowDelegate::fieldRect(const QRect& row) {
    const int left = row.left() + kTimeWidth + kSpacing;
    const int right = removeRect(row).left() - kSpacing;
    // In that 400-wide row the field runs from 48 up to 374, so it is 326 wide. A row too narrow
    // for all the parts gives a width of 0, not a negative one.
    return QRect(left, row.top(), std::max(0, right - left), kFieldHeight);
}

QString CaptionRowDelegate::timeText(double start) {
    return MediaExport::durationString(start);
}

QFont CaptionRowDelegate::timeFont() {
    return DS::systemFont(11, QFont::Medium);
}

QFont CaptionRowDelegate::textFont() {
    return DS::systemFont(12);
}

QSize CaptionRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // The height is 30 for every cue, whatever its text, which the list's uniform item sizes rely
    // on. The part rectangles use the top 24, leaving the gap below.
    return QSize(option.rect.width(), kFieldHeight + kGap);
}

void CaptionRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    const QRect row = option.rect;
    // The view uses one painter for many rows, so the font, pen and render hint must be put back.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);

    p->setFont(timeFont());
    p->setPen(DS::accent);
    p->drawText(timeRect(row), Qt::AlignLeft | Qt::AlignVCenter,
                timeText(index.data(CaptionCueList::StartRole).toDouble()));

    // The rounded-border field; while its line edit is open the editor draws over it.
    const QRectF field = QRectF(fieldRect(row)).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = DS::continuousRoundedRect(field, kFieldRadius);
    p->fillPath(shape, DS::Graphite::g850);
    p->setPen(QPen(ControlPainting::white(0.14), 1));
    p->drawPath(shape);
    p->setFont(textFont());
    p->setPen(DS::Graphite::g100);
    const QRect textBox = fieldRect(row).adjusted(kTextInset, 0, -kTextInset, 0);
    // Line breaks become spaces only in the painted copy, because the row has room for a single
    // line; the cue's own text keeps them.
    const QString text = index.data(Qt::DisplayRole).toString().replace('\n', ' ');
    p->drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter,
                p->fontMetrics().elidedText(text, Qt::ElideRight, textBox.width()));

    Symbols::paint(*p, QStringLiteral("minus.circle"), removeRect(row), 13, DS::Graphite::g300);
    p->restore();
}

QWidget* CaptionRowDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                          const QModelIndex&) const {
    auto* field = new QLineEdit(parent);
    field->setFont(textFont());
    field->setPlaceholderText(QString());
    // Every keystroke goes into the project at once; there is no apply step.
    connect(field, &QLineEdit::textEdited, this,
            [this, field] { Q_EMIT const_cast<CaptionRowDelegate*>(this)->commitData(field); });
    return field;
}

// Called when the field opens and again when its row reports changed data, which happens after
// each committed keystroke. Calling setText() then would move the caret to the end.
void CaptionRowDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* field = static_cast<QLineEdit*>(editor);
    const QString text = index.data(Qt::EditRole).toString();
    // The project echoing the field's own keystroke leaves the caret where it is.
    if (field->text() != text)
        field->setText(text);
}

void CaptionRowDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                      const QModelIndex& index) const {
    const QString text = static_cast<QLineEdit*>(editor)->text();
    // Closing the field commits once more, and this comparison keeps that from making a further
    // project change with the same text.
    if (index.data(Qt::EditRole).toString() != text)
        model->setData(index, text, Qt::EditRole);
}

void CaptionRowDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                              const QModelIndex&) const {
    // The line edit covers only the painted field, so the time and remove buttons stay reachable
    // while it is open.
    editor->setGeometry(fieldRect(option.rect));
}

bool CaptionRowDelegate::editorEvent(QEvent* event, QAbstractItemModel*,
                                     const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() != QEvent::MouseButtonRelease && event->type() != QEvent::MouseButtonPress)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const QPoint at = mouse->position().toPoint();
    const bool release = event->type() == QEvent::MouseButtonRelease;
    // The time and remove buttons act on the release. Their press is reported as handled too, so
    // the view does nothing further with it.
    if (timeRect(option.rect).contains(at)) {
        if (release)
            Q_EMIT seekRequested(index.row());
        return true;
    }
    if (removeRect(option.rect).contains(at)) {
        if (release)
            Q_EMIT removeRequested(index.row());
        return true;
    }
    if (fieldRect(option.rect).contains(at)) {
        // The field answers to the press instead, and the later release is swallowed. The index
        // goes along because the receiver opens the editor on it.
        if (!release)
            Q_EMIT editRequested(index);
        return true;
    }
    return false;
}

bool CaptionRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                   const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() == QEvent::ToolTip && removeRect(option.rect).contains(event->pos())) {
        QToolTip::showText(event->globalPos(), kRemoveHelp, view);
        return true;
    }
    // Elsewhere in the row the base class decides, using the tooltip data of the model.
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
