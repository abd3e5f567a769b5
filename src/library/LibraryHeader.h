#pragma once

#include <QWidget>

class LibrarySearchField;
class QLabel;

// The top of the Library's main pane: the scope's title over the count line, and the
// search field at the right, with a hairline along the bottom.
class LibraryHeader : public QWidget {
    Q_OBJECT
public:
    explicit LibraryHeader(QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setCount(qsizetype count, const QString& query);

    QLabel* titleLabel() const { return title_; }
    QLabel* countLabel() const { return count_; }
    LibrarySearchField* searchField() const { return search_; }

    // "1 capture", "3 captures", or "1 match", "0 matches" while the search text is not
    // empty (spaces count).
    static QString countLine(qsizetype count, const QString& query);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QLabel* title_;
    QLabel* count_;
    LibrarySearchField* search_;
};
