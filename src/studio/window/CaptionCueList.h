#pragma once

#include "studio/model/CaptionCue.h"

#include <QAbstractListModel>
#include <QList>

class StudioModel;

// The caption cues of the open project as a list for the caption editor, one row per cue in
// stored order. It follows the project in place: a change of texts or times updates its
// rows, any other change (cues added, removed, replaced) starts the list over. Every edit
// goes straight into the project through the model.
class CaptionCueList : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { StartRole = Qt::UserRole + 1 };

    explicit CaptionCueList(StudioModel& model, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    // DisplayRole and EditRole: the text; StartRole: the start in source seconds.
    QVariant data(const QModelIndex& index, int role) const override;
    // EditRole: stores the text as given, untrimmed; an empty text keeps the cue.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    const CaptionCue& cue(int row) const { return cues_.at(row); }
    // Removes the row's cue from the project (every cue with its id), keeping the others'
    // order: one change of the project.
    void remove(int row);

private:
    void follow();

    StudioModel& model_;
    QList<CaptionCue> cues_;
};
