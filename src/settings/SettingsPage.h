#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <optional>

// The pages of the settings window; the raw values are the case names.
enum class SettingsPage {
    general,
    capture,
    recording,
    intelligence,
    quickAccess,
    shortcuts,
    library
};

namespace SettingsPages {
// The seven pages in sidebar order.
const QList<SettingsPage>& allCases();

QString title(SettingsPage page);
// The line under the header's title; empty for intelligence, whose header shows the
// on-device model's state instead.
QString subtitle(SettingsPage page);
// The symbol name of the page's tile.
QString symbol(SettingsPage page);
// The tile's colour.
QColor color(SettingsPage page);
// Search words, separated by single spaces.
QString keywords(SettingsPage page);

// Whether the page matches a sidebar search: the query, trimmed of space separators and
// tabs (line breaks stay), folded like the library's search (width, case and accents
// ignored) is empty or occurs in "<title> <keywords>" folded alike. A substring match,
// spaces included; the query is never split into words.
bool matches(SettingsPage page, const QString& query);
} // namespace SettingsPages

QString toString(SettingsPage page);
// Exactly one of the raw values (case-sensitive), else none.
std::optional<SettingsPage> settingsPageFromString(const QString& raw);
