#pragma once

#include "history/HistoryItem.h"

#include <QColor>
#include <QString>
#include <array>

// What the Library sidebar selects: one of six fixed scopes or one tag. Two scopes are equal
// when they are the same fixed scope, or both tags with exactly equal text.
class LibraryScope {
public:
    enum class Kind { all, favorites, screenshots, recordings, gifs, scrolling, tag };

    LibraryScope(Kind kind = Kind::all)
        : kind_(kind == Kind::tag ? Kind::all : kind) {}
    static LibraryScope tag(const QString& tag);

    Kind kind() const { return kind_; }
    const QString& tagName() const { return tag_; }
    bool isTag() const { return kind_ == Kind::tag; }

    // "All Captures", "Favorites", …; a tag's own text.
    QString title() const;
    // The symbol name of a fixed scope; empty for a tag (its row shows a dot).
    QString symbol() const;
    QColor color() const;
    // The scope test used by the grid and by the sidebar counts.
    bool holds(const HistoryItem& item) const;

    // The fixed scopes in sidebar order.
    static const std::array<LibraryScope, 6>& fixedScopes();

    friend bool operator==(const LibraryScope&, const LibraryScope&) = default;

private:
    Kind kind_ = Kind::all;
    QString tag_;
};
