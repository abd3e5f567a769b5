#pragma once

#include <QImage>
#include <QList>
#include <QStringList>
#include <QWidget>
#include <functional>

class AskModel;
class QAbstractButton;
class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

// The "Ask About Screenshot" window's content: the picture, the conversation (with a note
// and the suggested questions until the first question), and the input row. It shows the
// model and hands every question to `ask`; it decides nothing itself.
class AskView : public QWidget {
    Q_OBJECT
public:
    // `picture` is shown at its point size (pixels ÷ `scale`), fitted into the preview.
    // `seesImages` picks the note's wording.
    AskView(AskModel& model, const QImage& picture, double scale, const QStringList& suggestions,
            bool seesImages, std::function<void(const QString&)> ask, QWidget* parent = nullptr);

    // Runs when the window closes (the view is the window).
    void setCloseHandler(std::function<void()> onClose) { onClose_ = std::move(onClose); }

    // Parts, for tests.
    QLineEdit* field() const { return field_; }
    QAbstractButton* sendButton() const;
    const QList<QAbstractButton*>& suggestionButtons() const { return suggestions_; }
    // Whether the note and the suggestions are shown, and the note's text.
    bool noteShown() const;
    QString noteText() const;

    static constexpr int minimumWidth = 380;
    static constexpr int minimumHeight = 420;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* makePreview(const QImage& picture, double scale);
    QWidget* makeNote(const QStringList& suggestions, bool seesImages);
    QWidget* makeInputRow();
    void showTurns();
    void showBusy();

    AskModel& model_;
    std::function<void(const QString&)> ask_;
    std::function<void()> onClose_;
    QWidget* note_ = nullptr;
    QLabel* noteLabel_ = nullptr;
    QList<QAbstractButton*> suggestions_;
    QVBoxLayout* conversation_ = nullptr;
    QList<QWidget*> turnViews_;
    QLineEdit* field_ = nullptr;
    QToolButton* send_ = nullptr;
};
