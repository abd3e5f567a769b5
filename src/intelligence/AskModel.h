#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>
#include <optional>

// The state of one "Ask About Screenshot" window: the questions asked so far with their
// answers, the text of the input field, and whether a question is being answered. Turns are
// only appended, never removed or reordered. GUI thread only.
class AskModel : public QObject {
    Q_OBJECT
public:
    struct Turn {
        QUuid id;
        QString question;              // as sent, trimmed
        std::optional<QString> answer; // none while waiting; then the answer or an error line
    };

    using QObject::QObject;

    const QList<Turn>& turns() const { return turns_; }
    const QString& draft() const { return draft_; }
    bool busy() const { return busy_; }

    // Appends a turn waiting for its answer; gives its index.
    qsizetype appendTurn(const QString& question);
    void setAnswer(qsizetype index, const QString& answer);
    void setDraft(const QString& draft);
    void setBusy(bool busy);

Q_SIGNALS:
    void turnsChanged();
    void draftChanged();
    void busyChanged();

private:
    QList<Turn> turns_;
    QString draft_;
    bool busy_ = false;
};
