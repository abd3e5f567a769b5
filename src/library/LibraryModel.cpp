/*
 * Filters the store's items into a list of positions, so no item is copied. Scope, query and store
 * changes all end in refresh(), which rebuilds that list inside a model reset and then emits
 * refreshed(). Positions go stale once the store changes, so item() relies on refresh() having run
 * since.
 */
#include "library/LibraryModel.h"

#include "history/HistoryStore.h"
#include "history/TextFolding.h"
#include "library/LibraryCell.h"

LibraryModel::LibraryModel(HistoryStore& store, QObject* parent)
    : QAbstractListModel(parent)
    , store_(store) {
    connect(&store_, &HistoryStore::itemsChanged, this, &LibraryModel::refresh);
    refresh();
}

void LibraryModel::setScope(const LibraryScope& scope) {
    if (scope == scope_)
        return;
    scope_ = scope;
    refresh();
}

void LibraryModel::setQuery(const QString& query) {
    if (query == query_)
        return;
    query_ = query;
    refresh();
}

void LibraryModel::refresh() {
    const QList<HistoryItem>& items = store_.items();
    beginResetModel();
    rows_.clear();
    // A query without words filters nothing, so the search is skipped and the scope alone decides.
    if (TextFolding::words(query_).isEmpty()) {
        rows_.reserve(items.size());
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (scope_.holds(items[i]))
                rows_.append(i);
        }
    } else {
        for (const qsizetype i : search_.matchingPositions(items, query_)) {
            if (scope_.holds(items[i]))
                rows_.append(i);
        }
    }
    endResetModel();
    // Emitted after the reset has ended, so that listeners already read the new rows.
    Q_EMIT refreshed();
}

// Unchecked: row must lie between 0 and rowCount() - 1.
const HistoryItem& LibraryModel::item(int row) const {
    return store_.items()[rows_[row]];
}

// A linear search; -1 when the scope or the query leaves the item out.
int LibraryModel::rowOf(const QUuid& id) const {
    for (int row = 0; row < rows_.size(); ++row) {
        if (item(row).id == id)
            return row;
    }
    return -1;
}

int LibraryModel::rowCount(const QModelIndex& parent) const {
    // A flat list: a valid parent is an item, and items have no children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant LibraryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const HistoryItem& it = item(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return LibraryCell::title(it);
    case Qt::ToolTipRole:
        return LibraryCell::meta(it);
    default:
        return {};
    }
}

int LibraryModel::count(const QList<HistoryItem>& items, const LibraryScope& scope) {
    int n = 0;
    for (const HistoryItem& item : items)
        n += scope.holds(item) ? 1 : 0;
    return n;
}
