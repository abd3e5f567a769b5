#pragma once

#include <QString>
#include <QWidget>
#include <optional>

class AnnotateDocument;
class QLabel;

// The two small chips over the lower-left corner of the editor's canvas: the base image's
// pixel size, and the number of annotations while there is at least one. They let every
// mouse event through to the canvas below.
class AnnotateStatusChips : public QWidget {
public:
    explicit AnnotateStatusChips(AnnotateDocument& doc, QWidget* parent = nullptr);

    // "1920 × 1080".
    static QString sizeText(QSize pixels);
    // "1 annotation", "2 annotations"; none for no annotation.
    static std::optional<QString> countText(qsizetype count);

    // The chips' texts as shown; the count chip's is empty while it is hidden.
    QString shownSizeText() const;
    QString shownCountText() const;

private:
    void refresh();

    AnnotateDocument& doc_;
    QLabel* size_;
    QLabel* count_;
};
