/*
 * Describes each sidebar scope by its kind: title, symbol, color and the test for which items
 * belong to it. Every lookup is a switch over the kind, so a new kind needs a case in each of
 * them. Only a scope made by tag() carries text; for the fixed ones the tag stays empty.
 */
#include "library/LibraryScope.h"

#include "library/TagColor.h"

LibraryScope LibraryScope::tag(const QString& tag) {
    LibraryScope scope;
    // Set after construction because the constructor turns Kind::tag into Kind::all, which keeps a
    // tag scope without its text from being made that way.
    scope.kind_ = Kind::tag;
    scope.tag_ = tag;
    return scope;
}

QString LibraryScope::title() const {
    switch (kind_) {
    case Kind::all:
        return QStringLiteral("All Captures");
    case Kind::favorites:
        return QStringLiteral("Favorites");
    case Kind::screenshots:
        return QStringLiteral("Screenshots");
    case Kind::recordings:
        return QStringLiteral("Recordings");
    case Kind::gifs:
        return QStringLiteral("GIFs");
    case Kind::scrolling:
        return QStringLiteral("Scrolling");
    case Kind::tag:
        return tag_;
    }
    // Reached only by a value outside the enum, as every kind returns above.
    return {};
}

QString LibraryScope::symbol() const {
    switch (kind_) {
    case Kind::all:
        return QStringLiteral("square.grid.2x2.fill");
    case Kind::favorites:
        return QStringLiteral("star.fill");
    case Kind::screenshots:
        return QStringLiteral("photo.fill");
    case Kind::recordings:
        return QStringLiteral("video.fill");
    case Kind::gifs:
        return QStringLiteral("photo.stack.fill");
    case Kind::scrolling:
        return QStringLiteral("arrow.up.and.down.text.horizontal");
    case Kind::tag:
        return {};
    }
    return {};
}

QColor LibraryScope::color() const {
    switch (kind_) {
    case Kind::all:
        return QColor(124, 108, 255);
    case Kind::favorites:
        return QColor(232, 163, 23);
    case Kind::screenshots:
        return QColor(47, 128, 237);
    case Kind::recordings:
        return QColor(229, 72, 77);
    case Kind::gifs:
        return QColor(214, 64, 159);
    case Kind::scrolling:
        return QColor(18, 165, 148);
    case Kind::tag:
        return TagColor::color(tag_);
    }
    return {};
}

bool LibraryScope::holds(const HistoryItem& item) const {
    switch (kind_) {
    case Kind::all:
        return true;
    case Kind::favorites:
        return item.isFavorite();
    case Kind::screenshots:
        // Defined by exclusion: any kind that is not media counts as a screenshot, so an item can
        // belong here and to another scope too.
        return !CaptureKinds::isMedia(item.kind);
    case Kind::recordings:
        return item.kind == CaptureKind::recording;
    case Kind::gifs:
        return item.kind == CaptureKind::gif;
    case Kind::scrolling:
        return item.kind == CaptureKind::scrolling;
    case Kind::tag:
        // An item whose tags are unset belongs to no tag scope. Case matters: "Bugs" does not hold
        // an item tagged only "bugs".
        return item.tags && item.tags->contains(tag_, Qt::CaseSensitive);
    }
    return false;
}

const std::array<LibraryScope, 6>& LibraryScope::fixedScopes() {
    // LibrarySidebar keeps its counts in an array of six with the same indexes, so a change in
    // length here must be made there as well.
    static const std::array<LibraryScope, 6> scopes{Kind::all,         Kind::favorites,
                                                    Kind::screenshots, Kind::recordings,
                                                    Kind::gifs,        Kind::scrolling};
    return scopes;
}
