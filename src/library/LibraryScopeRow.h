#pragma once

#include "library/LibraryScope.h"

#include <QAbstractButton>

// One row of the Library sidebar: the scope's icon (a tinted tile, or a dot for a tag), its
// title and the number of items it holds. Selected rows get a soft accent ground.
class LibraryScopeRow : public QAbstractButton {
    Q_OBJECT
public:
    explicit LibraryScopeRow(const LibraryScope& scope, QWidget* parent = nullptr);

    const LibraryScope& scope() const { return scope_; }
    int count() const { return count_; }
    void setCount(int count);
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);

    QSize sizeHint() const override { return QSize(206, 32); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    LibraryScope scope_;
    int count_ = 0;
    bool selected_ = false;
};
