#pragma once

#include <QStyledItemDelegate>

// Draws and edits one row of the caption editor: the cue's start as minutes and seconds in
// the accent colour (a button that seeks there), its text in a rounded field that becomes a
// line edit when clicked, and a remove button. Rows are painted, not built: only the rows
// in view cost anything.
class CaptionRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // A row's field height and the gap under it.
    static constexpr int kFieldHeight = 24;
    static constexpr int kGap = 6;
    static constexpr int kTimeWidth = 40;
    static constexpr int kSpacing = 8;
    static constexpr int kRemoveWidth = 18;

    using QStyledItemDelegate::QStyledItemDelegate;

    // The parts of a row drawn in `row` (the item's rectangle).
    static QRect timeRect(const QRect& row);
    static QRect fieldRect(const QRect& row);
    static QRect removeRect(const QRect& row);
    // The label of a cue's time button: its start in whole seconds as minutes and seconds.
    static QString timeText(double start);
    static QFont timeFont();
    static QFont textFont();

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

Q_SIGNALS:
    void seekRequested(int row);
    void removeRequested(int row);
    void editRequested(const QModelIndex& index);
};
