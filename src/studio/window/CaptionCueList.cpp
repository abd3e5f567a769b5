/*
 * Keeps a copy of the project's cues for the views and changes that copy in one place only,
 * follow(). setData() and remove() edit the project's settings instead, and the settingsChanged
 * signal brings the result back into the rows.
 */
#include "studio/window/CaptionCueList.h"

#include "studio/window/InspectorRows.h"
#include "studio/window/StudioModel.h"

CaptionCueList::CaptionCueList(StudioModel& model, QObject* parent)
    : QAbstractListModel(parent)
    , model_(model)
    , cues_(model.settings().captions()) {
    connect(&model_, &StudioModel::settingsChanged, this, &CaptionCueList::follow);
}

void CaptionCueList::follow() {
    const QList<CaptionCue>& next = model_.settings().captions();
    bool sameRows = next.size() == cues_.size();
    // The size check comes first in the condition, so cues_ is never read past its end when the
    // lists differ in length. Ids are compared in order, so a reordering also resets the list.
    for (qsizetype i = 0; sameRows && i < next.size(); ++i)
        sameRows = next[i].id == cues_[i].id;
    if (!sameRows) {
        beginResetModel();
        cues_ = next;
        endResetModel();
        return;
    }
    // The same cues: only the rows that changed are drawn again, and an open text field
    // stays open.
    for (int i = 0; i < next.size(); ++i) {
        if (next[i] == cues_[i])
            continue;
        // The copy is updated before the signal, because views answer dataChanged by calling
        // data() again.
        cues_[i] = next[i];
        Q_EMIT dataChanged(index(i), index(i));
    }
}

int CaptionCueList::rowCount(const QModelIndex& parent) const {
    // A list has no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : int(cues_.size());
}

QVariant CaptionCueList::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= cues_.size())
        return {};
    const CaptionCue& cue = cues_[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return cue.text;
    case StartRole:
        return cue.start;
    default:
        return {};
    }
}

bool CaptionCueList::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() || index.row() >= cues_.size())
        return false;
    // The edit is made on the project's own list, where the cue is found by id and not by row
    // number. If the id is no longer there, no text changes.
    const QUuid id = cues_[index.row()].id;
    const QString text = value.toString();
    InspectorRows::change(model_, [&](StudioSettings& s) {
        QList<CaptionCue> cues = s.captions();
        for (CaptionCue& cue : cues)
            if (cue.id == id) {
                cue.text = text;
                break;
            }
        s.setCaptions(cues);
    });
    return true;
}

Qt::ItemFlags CaptionCueList::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

void CaptionCueList::remove(int row) {
    if (row < 0 || row >= cues_.size())
        return;
    // Copied out so that the removal does not depend on cues_, which follow() replaces.
    const QUuid id = cues_[row].id;
    InspectorRows::change(model_, [&](StudioSettings& s) {
        QList<CaptionCue> cues = s.captions();
        cues.removeIf([&](const CaptionCue& cue) { return cue.id == id; });
        s.setCaptions(cues);
    });
}
