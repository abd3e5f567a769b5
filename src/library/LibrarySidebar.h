#pragma once

#include "library/LibraryScope.h"

#include <QList>
#include <QScrollArea>
#include <QStringList>

class HistoryStore;
class LibraryScopeRow;
class QLabel;
class QVBoxLayout;

// The Library sidebar: "Library" with the six fixed scopes, then "Tags" with one row per tag
// of the library (sorted) while there are any. Each row shows how many items its scope
// holds in the whole library; counts and tags follow the store.
class LibrarySidebar : public QScrollArea {
    Q_OBJECT
public:
    explicit LibrarySidebar(HistoryStore& store, QWidget* parent = nullptr);

    void setScope(const LibraryScope& scope);
    const QList<LibraryScopeRow*>& rows() const { return rows_; }
    LibraryScopeRow* row(const LibraryScope& scope) const;
    QLabel* tagsHeading() const { return tagsHeading_; }

Q_SIGNALS:
    void scopePressed(const LibraryScope& scope);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    LibraryScopeRow* addRow(const LibraryScope& scope, int at);

    HistoryStore& store_;
    LibraryScope scope_;
    QVBoxLayout* layout_;
    QLabel* tagsHeading_;
    QList<LibraryScopeRow*> rows_;
    QStringList tags_;
};
