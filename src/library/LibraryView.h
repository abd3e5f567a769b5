#pragma once

#include "library/LibraryScope.h"

#include <QWidget>

class HistoryStore;
class LibraryEmptyState;
class LibraryGridView;
class LibraryHeader;
class LibraryModel;
class LibrarySidebar;
class LibraryThumbnailCache;
class Navigator;
class QStackedWidget;
class ShortcutStore;

// The content of the Library window: the sidebar of scopes and tags, and the main pane with
// the header and either the grid of cells or the empty state. It keeps no copy of the
// library: every change of the store redraws the counts, tags, header and grid.
class LibraryView : public QWidget {
    Q_OBJECT
public:
    // Items open in other features' windows through `navigator`; the empty state names the
    // all-in-one hot key of `shortcuts`. Both must outlive the view.
    LibraryView(HistoryStore& store, ShortcutStore& shortcuts, Navigator& navigator,
                QWidget* parent = nullptr);
    ~LibraryView() override;

    const LibraryScope& scope() const;
    QString search() const;
    void setScope(const LibraryScope& scope);
    void setSearch(const QString& text);
    // Moves the keyboard focus into the search field (Ctrl+F).
    void focusSearch();

    LibrarySidebar& sidebar() const { return *sidebar_; }
    LibraryHeader& header() const { return *header_; }
    LibraryGridView& grid() const { return *grid_; }
    LibraryEmptyState& emptyState() const { return *empty_; }
    LibraryModel& model() const { return *model_; }
    LibraryThumbnailCache& thumbnails() const { return *thumbnails_; }
    bool showsEmptyState() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void refresh();

    HistoryStore& store_;
    ShortcutStore& shortcuts_;
    Navigator& navigator_;
    LibraryModel* model_;
    LibraryThumbnailCache* thumbnails_;
    LibrarySidebar* sidebar_;
    LibraryHeader* header_;
    QStackedWidget* stack_;
    LibraryGridView* grid_;
    LibraryEmptyState* empty_;
};
