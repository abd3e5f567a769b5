/*
 * Wraps the transcript into rows of words, paints them and turns clicks into a selection and a
 * seek. measure() takes the words from the model and measures them; layoutWords() derives the
 * boxes and row tables, again after every change of width or of the current word. All these tables
 * are indexed by word number and must be rebuilt together. The playhead enters through
 * updateCurrent(), a click through wordAt() and tap(), and painting and hit-testing both find
 * their row by binary search in rowTops_.
 */
#include "studio/window/TranscriptWordFlow.h"

#include "design/DS.h"
#include "design/controls/FlowLayout.h"
#include "studio/window/StudioModel.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

constexpr qreal kFontSize = 12.5;
constexpr qreal kPaddingX = 3;
constexpr qreal kPaddingY = 1;
constexpr qreal kCornerRadius = 4;
constexpr qreal kCurrentLine = 1.5;
// A cut reaches this far before the first selected word and after the last.
constexpr double kMargin = 0.05;

} // namespace

TranscriptWordFlow::TranscriptWordFlow(StudioModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , regular_(DS::systemFont(kFontSize))
    , bold_(DS::systemFont(kFontSize, QFont::DemiBold)) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setFocusPolicy(Qt::ClickFocus);
    // One height serves both fonts, so a word that turns bold can change its width but not the
    // height of its row.
    wordHeight_ =
        std::ceil(std::max(QFontMetricsF(regular_).height(), QFontMetricsF(bold_).height())) +
        2 * kPaddingY;

    // Measuring every word is needed only when the transcript itself differs; other settings
    // changes just repaint.
    connect(&model_, &StudioModel::settingsChanged, this, [this] {
        if (model_.settings().transcript() != words_)
            measure();
        update(); // what is cut may have changed
    });
    // A timeline change moves no word, so a repaint is enough; qOverload picks the update()
    // without arguments.
    connect(&model_, &StudioModel::timelineChanged, this, qOverload<>(&QWidget::update));
    connect(&model_, &StudioModel::playheadChanged, this, &TranscriptWordFlow::updateCurrent);
    measure();
}

void TranscriptWordFlow::measure() {
    words_ = model_.settings().transcript();
    const QFontMetricsF metrics(regular_);
    widths_.assign(words_.size(), 0);
    for (int i = 0; i < words_.size(); ++i)
        widths_[i] = metrics.horizontalAdvance(words_[i].text);
    // The old index belongs to the previous words and is dropped before the search.
    // updateCurrent() returns early when no word is at the playhead, so the layout below must run
    // in any case.
    current_ = -1;
    updateCurrent();
    layoutWords();
    updateGeometry();
}

// widths_ holds the regular font's text widths without padding; only the current word is measured
// in bold, on demand. A text 30 points wide takes 36.
QSizeF TranscriptWordFlow::wordSize(int index) const {
    const qreal text = index == current_
                           ? QFontMetricsF(bold_).horizontalAdvance(words_[index].text)
                           : widths_[index];
    return QSizeF(text + 2 * kPaddingX, wordHeight_);
}

void TranscriptWordFlow::updateCurrent() {
    const double t = model_.currentTime();
    // The end is exclusive: with words at 2.0–2.4 and 2.4–3.0, a playhead at 2.4 is in the second.
    const auto contains = [&](int i) { return words_[i].start <= t && t < words_[i].end; };
    int found = -1;
    // During playback the playhead mostly stays in the same word, so that one is tried before the
    // whole list is searched. Where words overlap, the current one is kept until it ends.
    if (current_ >= 0 && current_ < words_.size() && contains(current_)) {
        found = current_;
    } else {
        for (int i = 0; i < words_.size(); ++i)
            if (contains(i)) {
                found = i;
                break;
            }
    }
    if (found == current_)
        return;
    current_ = found;
    // The bold word is wider: the rows are placed again.
    layoutWords();
    update();
}

// Places each word at the sum of the widths and gaps before it in its row. rowTops_ grows from row
// to row, as the binary searches require, and rowStarts_ holds each row's first word; a row is
// taken to end where the next one starts.
void TranscriptWordFlow::layoutWords() {
    std::vector<QSizeF> sizes(words_.size());
    for (int i = 0; i < words_.size(); ++i)
        sizes[i] = wordSize(i);
    boxes_.assign(words_.size(), QRectF());
    rowStarts_.clear();
    rowTops_.clear();
    qreal y = kVerticalPadding;
    for (const FlowLayout::Row& row : FlowLayout::arrange(width(), sizes, kSpacing)) {
        qreal x = 0;
        rowStarts_.push_back(row.indices.front());
        rowTops_.push_back(y);
        for (int i : row.indices) {
            boxes_[i] = QRectF(QPointF(x, y), sizes[i]);
            x += sizes[i].width() + kSpacing;
        }
        y += row.height + kSpacing;
    }
}

// Works out the height for a width the widget need not have, from the same word sizes and spacing
// as layoutWords() and without touching the placed boxes.
qreal TranscriptWordFlow::flowHeight(qreal width) const {
    std::vector<QSizeF> sizes(words_.size());
    for (int i = 0; i < words_.size(); ++i)
        sizes[i] = wordSize(i);
    return FlowLayout::sizeThatFits(width, sizes, kSpacing).height() + 2 * kVerticalPadding;
}

int TranscriptWordFlow::heightForWidth(int width) const {
    return int(std::ceil(flowHeight(width)));
}

QSize TranscriptWordFlow::sizeHint() const {
    return QSize(400, heightForWidth(400));
}

void TranscriptWordFlow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutWords();
}

// Both ends are inclusive and in order, whichever way the user selected: anchor 7 and focus 3 give
// (3, 7), and an anchor alone gives that word twice.
std::optional<std::pair<int, int>> TranscriptWordFlow::selection() const {
    if (!anchor_)
        return std::nullopt;
    const int other = focus_.value_or(*anchor_);
    return std::pair(std::min(*anchor_, other), std::max(*anchor_, other));
}

// Unknown indexes give none. The margin is added without clamping, so a first word at 0 yields a
// start of −0.05.
std::optional<std::pair<double, double>> TranscriptWordFlow::range(int first, int last) const {
    if (first < 0 || last >= words_.size() || first > last)
        return std::nullopt;
    return std::pair(words_[first].start - kMargin, words_[last].end + kMargin);
}

void TranscriptWordFlow::clearSelection() {
    // Listeners hear nothing when there was no selection to clear.
    if (!anchor_ && !focus_)
        return;
    anchor_.reset();
    focus_.reset();
    update();
    Q_EMIT selectionChanged();
}

void TranscriptWordFlow::tap(int index, bool shift) {
    if (index < 0 || index >= words_.size())
        return;
    // Shift moves only the far end and does not seek, so further shift-clicks stretch from the
    // same anchor. Without an anchor, a shift-click counts as a plain one.
    if (shift && anchor_) {
        focus_ = index;
    } else {
        anchor_ = index;
        focus_.reset();
        // A word said past the end of the recording seeks to its end.
        model_.seek(std::clamp(words_[index].start, 0.0, std::max(0.0, model_.duration())));
    }
    update();
    Q_EMIT selectionChanged();
}

QRectF TranscriptWordFlow::wordRect(int index) const {
    if (index < 0 || index >= int(boxes_.size()))
        return {};
    return boxes_[index];
}

// Gives −1 for the gaps between words and rows as well. With row tops at 4, 26 and 48, a y of 30
// finds 48 as the first top beyond it, so the row searched is the one at 26.
int TranscriptWordFlow::wordAt(QPointF point) const {
    if (rowTops_.empty())
        return -1;
    // The last row starting at or above the point.
    const auto row = std::upper_bound(rowTops_.begin(), rowTops_.end(), point.y());
    if (row == rowTops_.begin())
        return -1;
    const size_t r = size_t(row - rowTops_.begin()) - 1;
    const int first = rowStarts_[r];
    const int end = r + 1 < rowStarts_.size() ? rowStarts_[r + 1] : int(boxes_.size());
    for (int i = first; i < end; ++i)
        if (boxes_[i].contains(point))
            return i;
    return -1;
}

void TranscriptWordFlow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const int index = wordAt(event->position());
    // A press beside the words leaves the selection as it is.
    if (index < 0)
        return;
    tap(index, QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier));
}

void TranscriptWordFlow::paintEvent(QPaintEvent* event) {
    if (boxes_.empty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF dirty = event->rect();
    // Rows from the last one starting above the dirty area to the first below it.
    const auto top = std::upper_bound(rowTops_.begin(), rowTops_.end(), dirty.top());
    // The row before the first top beyond the dirty edge may still reach into the dirty area; if
    // that edge lies above all rows, painting starts at row 0.
    size_t r = top == rowTops_.begin() ? 0 : size_t(top - rowTops_.begin()) - 1;
    const std::optional<std::pair<int, int>> selected = selection();
    const QFontMetricsF regularMetrics(regular_);
    const QFontMetricsF boldMetrics(bold_);
    for (; r < rowStarts_.size() && rowTops_[r] <= dirty.bottom(); ++r) {
        const int first = rowStarts_[r];
        const int end = r + 1 < rowStarts_.size() ? rowStarts_[r + 1] : int(boxes_.size());
        for (int i = first; i < end; ++i) {
            const QRectF box = boxes_[i];
            if (!box.intersects(dirty))
                continue;
            const Captions::Word& word = words_[i];
            // The middle of the word decides, so the 0.05 s margin of a cut next to it does not
            // strike out a word longer than 0.1 s.
            const bool cut = model_.isCut((word.start + word.end) * 0.5);
            const bool isSelected = selected && selected->first <= i && i <= selected->second;
            const bool current = i == current_;
            if (isSelected)
                p.fillPath(DS::continuousRoundedRect(box, kCornerRadius), DS::accentSoft);
            const QFontMetricsF& metrics = current ? boldMetrics : regularMetrics;
            const QRectF text = box.adjusted(kPaddingX, kPaddingY, -kPaddingX, -kPaddingY);
            p.setFont(current ? bold_ : regular_);
            // Being cut outranks being current for the text colour; a word that is both stays bold
            // and underlined.
            p.setPen(cut ? DS::Graphite::g400 : current ? QColor(Qt::white) : DS::Graphite::g100);
            // The box is sized for the taller font, so the line is centred in it before the ascent
            // leads down to the baseline.
            const qreal baseline =
                text.top() + (text.height() - metrics.height()) / 2 + metrics.ascent();
            p.drawText(QPointF(text.left(), baseline), word.text);
            if (cut) {
                // strikeOutPos() is measured upwards from the baseline, hence the subtraction; the
                // line is at least 1 point thick.
                const qreal y = baseline - metrics.strikeOutPos();
                p.fillRect(QRectF(text.left(), y - metrics.lineWidth() / 2, text.width(),
                                  std::max<qreal>(1, metrics.lineWidth())),
                           DS::record);
            }
            if (current)
                p.fillRect(
                    QRectF(box.left(), box.bottom() - kCurrentLine, box.width(), kCurrentLine),
                    DS::accent);
        }
    }
}
