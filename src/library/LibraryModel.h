#pragma once

#include "history/LibrarySearchCache.h"
#include "library/LibraryScope.h"

#include <QAbstractListModel>
#include <QList>

class HistoryStore;

// The items of the Library grid: those of the store that the scope holds and the search
// matches, in store order (newest first). Follows the store: every change of the library
// recomputes the rows. Folded search texts are kept between key strokes (LibrarySearchCache).
class LibraryModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit LibraryModel(HistoryStore& store, QObject* parent = nullptr);

    HistoryStore& store() const { return store_; }
    const LibraryScope& scope() const { return scope_; }
    const QString& query() const { return query_; }
    void setScope(const LibraryScope& scope);
    void setQuery(const QString& query);

    // The item of a row; rows are valid until the next change of the store.
    const HistoryItem& item(int row) const;
    int rowOf(const QUuid& id) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // The number of store items the scope holds, search ignored (the sidebar's counts).
    static int count(const QList<HistoryItem>& items, const LibraryScope& scope);

Q_SIGNALS:
    // The rows were recomputed (scope, query or the library changed).
    void refreshed();

private:
    void refresh();

    HistoryStore& store_;
    LibraryScope scope_;
    QString query_;
    LibrarySearchCache search_;
    QList<qsizetype> rows_; // positions in store_.items()
};
