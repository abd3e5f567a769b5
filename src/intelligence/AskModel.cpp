/*
 * Holds the window's state and signals changes; draft and busy stay silent when set to the value
 * they have, which ends the loop between input field and draft.
 */
#include "intelligence/AskModel.h"

qsizetype AskModel::appendTurn(const QString& question) {
    turns_.append(Turn{QUuid::createUuid(), question, std::nullopt});
    Q_EMIT turnsChanged();
    return turns_.size() - 1;
}

// An index out of range changes nothing and emits nothing.
void AskModel::setAnswer(qsizetype index, const QString& answer) {
    if (index < 0 || index >= turns_.size())
        return;
    turns_[index].answer = answer;
    Q_EMIT turnsChanged();
}

void AskModel::setDraft(const QString& draft) {
    if (draft == draft_)
        return;
    draft_ = draft;
    Q_EMIT draftChanged();
}

void AskModel::setBusy(bool busy) {
    if (busy == busy_)
        return;
    busy_ = busy;
    Q_EMIT busyChanged();
}
