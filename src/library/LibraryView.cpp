/*
 * Assembles the Library window's content and keeps its parts in step with one model. Scope presses
 * and search text flow into the model; the model's refreshed signal, a shortcut change and
 * setScope() then lead to refresh(), which reads the row count and query back to fill the header
 * and choose between grid and empty state. The grid's actions flow the other way, into
 * HistoryActions or the store.
 */
#include "library/LibraryView.h"

#include "core/AppAction.h"
#include "design/DS.h"
#include "history/HistoryStore.h"
#include "hotkeys/ShortcutStore.h"
#include "library/HistoryActions.h"
#include "library/LibraryEmptyState.h"
#include "library/LibraryGridView.h"
#include "library/LibraryHeader.h"
#include "library/LibraryModel.h"
#include "library/LibrarySearchField.h"
#include "library/LibrarySidebar.h"
#include "library/LibraryThumbnailCache.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

// Members are initialised in the order the header declares them. The grid takes references to the
// model and the thumbnail cache, so both must stay declared ahead of it.
LibraryView::LibraryView(HistoryStore& store, ShortcutStore& shortcuts, Navigator& navigator,
                         QWidget* parent)
    : QWidget(parent)
    , store_(store)
    , shortcuts_(shortcuts)
    , navigator_(navigator)
    , model_(new LibraryModel(store, this))
    , thumbnails_(new LibraryThumbnailCache(256LL << 20, this))
    , sidebar_(new LibrarySidebar(store, this))
    , header_(new LibraryHeader(this))
    , stack_(new QStackedWidget(this))
    , grid_(new LibraryGridView(*model_, *thumbnails_, this))
    , empty_(new LibraryEmptyState(this)) {
    // Drawn dark whatever the application's palette.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, DS::Graphite::g850);
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::ButtonText, Qt::white);
    palette.setColor(QPalette::Base, DS::Graphite::g800);
    palette.setColor(QPalette::PlaceholderText, DS::Graphite::g400);
    palette.setColor(QPalette::Highlight, DS::accent);
    // Child widgets inherit these colours through Qt's palette propagation unless they set their
    // own.
    setPalette(palette);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(sidebar_);
    auto* pane = new QVBoxLayout;
    pane->setSpacing(0);
    pane->addWidget(header_);
    stack_->addWidget(grid_);
    stack_->addWidget(empty_);
    // The stretch factors give spare height to the stack and spare width to the pane; header and
    // sidebar get none of it.
    pane->addWidget(stack_, 1);
    row->addLayout(pane, 1);

    // The callbacks are matched by position: open, context menu, open in Studio, toggle favourite.
    grid_->setActions({
        [this](const HistoryItem& item) { HistoryActions::open(item, store_, navigator_); },
        [this](const HistoryItem& item, QWidget* parent) {
            return HistoryActions::menu(item, store_, navigator_, parent);
        },
        [this](const HistoryItem& item) { HistoryActions::openInStudio(item, store_, navigator_); },
        [this](const HistoryItem& item) { store_.toggleFavorite(item.id); },
    });

    // The selection is cleared here and not in setScope(), so a caller that sets the scope
    // directly does not clear it through this view.
    connect(sidebar_, &LibrarySidebar::scopePressed, this, [this](const LibraryScope& scope) {
        setScope(scope);
        grid_->setSelectedItem(std::nullopt);
    });
    connect(header_->searchField(), &LibrarySearchField::textChanged, this,
            [this](const QString& text) { model_->setQuery(text); });
    connect(model_, &LibraryModel::refreshed, this, &LibraryView::refresh);
    // The signal carries an id but the cache is keyed by file path, hence the lookup. An id the
    // store no longer knows is skipped.
    connect(&store_, &HistoryStore::imageWritten, this, [this](const QUuid& id, bool) {
        if (const std::optional<HistoryItem> item = store_.item(id))
            thumbnails_->invalidate(store_.filePath(*item));
    });
    connect(&shortcuts_, &ShortcutStore::changed, this, &LibraryView::refresh);

    auto* find = new QShortcut(QKeySequence::Find, this);
    find->setContext(Qt::WindowShortcut);
    connect(find, &QShortcut::activated, this, &LibraryView::focusSearch);
    // The stack starts on its first page, the grid, so an empty library needs this call to show
    // the empty state.
    refresh();
}

LibraryView::~LibraryView() = default;

const LibraryScope& LibraryView::scope() const {
    return model_->scope();
}

QString LibraryView::search() const {
    return header_->searchField()->text();
}

void LibraryView::setScope(const LibraryScope& scope) {
    sidebar_->setScope(scope);
    model_->setScope(scope);
    refresh();
}

// The query is not set here; it reaches the model through the field's textChanged connection,
// which keeps field and model alike.
void LibraryView::setSearch(const QString& text) {
    header_->searchField()->setText(text);
}

void LibraryView::focusSearch() {
    header_->searchField()->lineEdit()->setFocus(Qt::ShortcutFocusReason);
}

bool LibraryView::showsEmptyState() const {
    return stack_->currentWidget() == empty_;
}

void LibraryView::refresh() {
    const qsizetype count = model_->rowCount();
    header_->setTitle(model_->scope().title());
    header_->setCount(count, model_->query());
    // The all-in-one hot key as the user sees it; empty when it has none.
    empty_->setState(model_->query(), shortcuts_.displayName(AppAction::allInOne));
    // The cast gives both branches of the conditional one common type.
    stack_->setCurrentWidget(count == 0 ? static_cast<QWidget*>(empty_) : grid_);
}

// A plain child widget does not paint its palette's Window colour by itself, so the background is
// filled here.
void LibraryView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), DS::Graphite::g850);
}
