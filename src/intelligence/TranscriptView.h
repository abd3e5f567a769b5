#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;

// The Transcript window's content: the summary (when there is one) and the transcript,
// scrolling, above a bar with a note and the copy buttons. Both texts are shown verbatim
// as plain text: they come from the model and the recogniser, and Qt's automatic rich text
// would render HTML in them (an <img> would load a local file).
class TranscriptView : public QWidget {
    Q_OBJECT
public:
    TranscriptView(const QString& transcript, const std::optional<QString>& summary,
                   QWidget* parent = nullptr);

    // Runs when the window closes (the view is the window).
    void setCloseHandler(std::function<void()> onClose) { onClose_ = std::move(onClose); }

    const QString& transcript() const { return transcript_; }
    const std::optional<QString>& summary() const { return summary_; }

    // Parts, for tests; the summary's parts are null without a summary.
    QLabel* transcriptLabel() const { return transcriptLabel_; }
    QLabel* summaryLabel() const { return summaryLabel_; }
    QAbstractButton* copyTranscriptButton() const { return copyTranscript_; }
    QAbstractButton* copySummaryButton() const { return copySummary_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* makeSection(const QString& title, const QString& symbol, const QString& text,
                         const QString& name, QLabel*& label);
    QWidget* makeBar();

    QString transcript_;
    std::optional<QString> summary_;
    std::function<void()> onClose_;
    QLabel* transcriptLabel_ = nullptr;
    QLabel* summaryLabel_ = nullptr;
    QAbstractButton* copyTranscript_ = nullptr;
    QAbstractButton* copySummary_ = nullptr;
};
