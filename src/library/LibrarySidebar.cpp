/*
 * Builds the scope rows and keeps them in step with the store. The fixed rows are made once, while
 * the tag rows are remade when the list of tags changes; refresh() then recounts everything in one
 * walk over the items. A click only emits scopePressed(): the highlight moves when the owner
 * answers with setScope(). Rows are kept both in the layout, for their place, and in rows_, for
 * lookup.
 */
#include "library/LibrarySidebar.h"

#include "design/DS.h"
#include "history/HistoryStore.h"
#include "library/LibraryScopeRow.h"

#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

QLabel* heading(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(DS::systemFont(11, QFont::DemiBold));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, DS::Graphite::g300);
    label->setPalette(palette);
    label->setContentsMargins(8, 0, 8, 4);
    return label;
}

} // namespace

LibrarySidebar::LibrarySidebar(HistoryStore& store, QWidget* parent)
    : QScrollArea(parent)
    , store_(store) {
    setFixedWidth(230);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    layout_ = new QVBoxLayout(content);
    layout_->setContentsMargins(12, 48, 12, 12);
    layout_->setSpacing(3);
    layout_->addWidget(heading(QStringLiteral("Library"), content));
    // The layout's count is the index after its last entry, so each row is appended.
    for (const LibraryScope& scope : LibraryScope::fixedScopes())
        addRow(scope, layout_->count());
    tagsHeading_ = heading(QStringLiteral("Tags"), content);
    tagsHeading_->setContentsMargins(8, 14, 8, 4); // 14 extra points above the tags
    layout_->addWidget(tagsHeading_);
    // Takes up the spare height below, which keeps the rows together at the top.
    layout_->addStretch(1);
    setWidget(content);
    connect(&store_, &HistoryStore::itemsChanged, this, &LibrarySidebar::refresh);
    refresh();
    setScope(LibraryScope());
}

// Inserts a row at a layout index. While the constructor runs, widget() is still null, so the
// parent comes from the layout. The row is selected at once if it shows the current scope, which
// keeps the highlight when tag rows are remade.
LibraryScopeRow* LibrarySidebar::addRow(const LibraryScope& scope, int at) {
    auto* row = new LibraryScopeRow(scope, widget() ? widget() : layout_->parentWidget());
    layout_->insertWidget(at, row);
    rows_.append(row);
    row->setSelected(scope == scope_);
    // The scope is captured by value, so the handler does not depend on the caller's reference.
    connect(row, &QAbstractButton::clicked, this, [this, scope] { Q_EMIT scopePressed(scope); });
    return row;
}

// Null when no row shows the scope, as for a tag that the library no longer has.
LibraryScopeRow* LibrarySidebar::row(const LibraryScope& scope) const {
    for (LibraryScopeRow* row : rows_) {
        if (row->scope() == scope)
            return row;
    }
    return nullptr;
}

// Accepts a scope without a row: nothing is highlighted then, until a row for it is added.
void LibrarySidebar::setScope(const LibraryScope& scope) {
    scope_ = scope;
    for (LibraryScopeRow* row : rows_)
        row->setSelected(row->scope() == scope_);
}

void LibrarySidebar::refresh() {
    const QStringList tags = store_.allTags();
    if (tags != tags_) {
        // Walks backwards because takeAt() shifts the entries after i, which have been visited
        // already. Deleting a row also takes it out of the layout.
        for (qsizetype i = rows_.size() - 1; i >= 0; --i) {
            if (rows_[i]->scope().isTag())
                delete rows_.takeAt(i);
        }
        tags_ = tags;
        // Tag rows go between their heading and the stretch. With one heading and six fixed rows
        // before it, the Tags heading is at index 7, so the first tag goes in at 8.
        int at = layout_->indexOf(tagsHeading_) + 1;
        for (const QString& tag : tags_)
            addRow(LibraryScope::tag(tag), at++);
    }
    tagsHeading_->setVisible(!tags_.isEmpty());

    // One pass over the library for all counts.
    std::array<int, 6> fixed{};
    QHash<QString, int> perTag;
    for (const HistoryItem& item : store_.items()) {
        for (size_t i = 0; i < LibraryScope::fixedScopes().size(); ++i)
            fixed[i] += LibraryScope::fixedScopes()[i].holds(item) ? 1 : 0;
        if (item.tags) {
            QStringList seen;
            for (const QString& tag : *item.tags) {
                // An item that lists a tag twice counts once, in agreement with
                // LibraryScope::holds().
                if (!seen.contains(tag)) {
                    seen.append(tag);
                    perTag[tag] += 1;
                }
            }
        }
    }
    for (LibraryScopeRow* row : rows_) {
        if (row->scope().isTag()) {
            // A tag that no item carries is missing from the hash and yields 0.
            row->setCount(perTag.value(row->scope().tagName()));
            continue;
        }
        for (size_t i = 0; i < LibraryScope::fixedScopes().size(); ++i) {
            if (LibraryScope::fixedScopes()[i] == row->scope())
                row->setCount(fixed[i]);
        }
    }
}

void LibrarySidebar::paintEvent(QPaintEvent* event) {
    // A scroll area's paint events are meant for its viewport, so the painter opens there.
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), QColor(18, 19, 24)); // the window's own background
    // Slightly translucent over the opaque fill: red 18 and 30 mix to about 29.
    p.fillRect(viewport()->rect(), QColor(30, 31, 38, 235));
    p.fillRect(QRectF(viewport()->width() - 1, 0, 1, viewport()->height()),
               QColor(255, 255, 255, 15));
    // Closed before the base class paints, since a widget takes only one active painter at a time.
    p.end();
    QScrollArea::paintEvent(event);
}
