#pragma once

#include <QWidget>

class QLabel;

// What the Library shows instead of the grid when nothing is there: "Nothing here yet" with
// the user's all-in-one hot key, or, during a search, "No captures match “…”".
class LibraryEmptyState : public QWidget {
    Q_OBJECT
public:
    explicit LibraryEmptyState(QWidget* parent = nullptr);

    // `shortcut` is the all-in-one hot key as shown to the user; empty when it has none.
    void setState(const QString& query, const QString& shortcut);

    QString symbol() const { return symbol_; }
    QLabel* titleLabel() const { return title_; }
    QLabel* textLabel() const { return text_; }

    static QString titleFor(const QString& query);
    static QString textFor(const QString& query, const QString& shortcut);

private:
    class SymbolTile;
    SymbolTile* tile_;
    QLabel* title_;
    QLabel* text_;
    QString symbol_;
};
