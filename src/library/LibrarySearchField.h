#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

// The Library's search field: a magnifying glass, the text field and, while there is text,
// a clear button, on a faint rounded ground whose rim and glow light up with focus.
class LibrarySearchField : public QWidget {
    Q_OBJECT
public:
    explicit LibrarySearchField(QWidget* parent = nullptr);

    QLineEdit* lineEdit() const { return edit_; }
    QToolButton* clearButton() const { return clear_; }
    QString text() const;
    void setText(const QString& text);

Q_SIGNALS:
    void textChanged(const QString& text);

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* edit_;
    QToolButton* clear_;
    qreal focus_ = 0; // 0 … 1, animated with the quick motion
    class QVariantAnimation* focusAnimation_;
};
