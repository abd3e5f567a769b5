#pragma once

#include "studio/model/CaptionWord.h"

#include <QFont>
#include <QList>
#include <QRectF>
#include <QWidget>
#include <optional>
#include <utility>
#include <vector>

class StudioModel;

// The words of the project's transcript as flowing text, laid out and painted by this one
// widget (a transcript can hold tens of thousands of words): each word on a small box, 3
// points from its neighbours, wrapped into rows. A click on a word moves the playhead to
// its start and makes it the selection; a Shift-click extends the selection from there.
// Words whose middle the movie leaves out are struck through, the word at the playhead is
// bold, white and underlined, selected words sit on the accent's soft colour. Everything
// but the selection is read from the model on every change. GUI thread.
class TranscriptWordFlow : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kSpacing = 3;
    // Padding above the first row and below the last.
    static constexpr qreal kVerticalPadding = 4;

    explicit TranscriptWordFlow(StudioModel& model, QWidget* parent = nullptr);

    // The selected words as a closed range of indices, smaller end first; none without an
    // anchor. Either end may be where the selection began.
    std::optional<std::pair<int, int>> selection() const;
    // The source-time range of words `first`…`last`: the first's start − 0.05 s to the
    // last's end + 0.05 s; none when the range does not lie within the transcript.
    std::optional<std::pair<double, double>> range(int first, int last) const;
    void clearSelection();

    // The word at the playhead (start ≤ playhead < end), or -1.
    int currentWord() const { return current_; }
    // Where word `index` is drawn (its box); empty for an index outside the transcript.
    QRectF wordRect(int index) const;
    // The word under `point`, or -1.
    int wordAt(QPointF point) const;
    // A click on word `index`, with or without Shift held.
    void tap(int index, bool shift);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

Q_SIGNALS:
    void selectionChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The words changed: measures them again.
    void measure();
    // Places the words for the current width (and the bold current word).
    void layoutWords();
    void updateCurrent();
    QSizeF wordSize(int index) const;
    // The heights of the rows the words need at `width`, for heightForWidth.
    qreal flowHeight(qreal width) const;

    StudioModel& model_;
    QFont regular_;
    QFont bold_;
    qreal wordHeight_ = 0;
    QList<Captions::Word> words_;
    std::vector<qreal> widths_; // text advance of each word in the regular font
    std::vector<QRectF> boxes_; // laid out at the current width
    // First word index and top of each row, for finding the rows in a rectangle.
    std::vector<int> rowStarts_;
    std::vector<qreal> rowTops_;
    int current_ = -1;
    std::optional<int> anchor_;
    std::optional<int> focus_;
};
