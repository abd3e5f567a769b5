/*
 * Holds the fixed table of settings pages and the lookups over it: display texts, tile colours,
 * search and the conversion to and from raw names. The accessors in SettingsPages all read one
 * PageInfo record through info(), and matches() builds its search text from the same record.
 * allCases() sets the order and also bounds the name lookup. A new page therefore needs an
 * enumerator, a record with its case in info(), an entry in allCases() and a name in toString().
 */
#include "settings/SettingsPage.h"

#include "design/DS.h"
#include "history/TextFolding.h"

namespace {

// The texts are plain UTF-8 bytes, which the accessors turn into a new QString on each call.
struct PageInfo {
    const char* title;
    const char* subtitle;
    const char* symbol;
    QColor color;
    const char* keywords;
};

// The records are local statics, built on the first call and kept until the program ends, so the
// returned reference stays valid. It also means that DS::accent is read at that call and not
// during static initialisation.
const PageInfo& info(SettingsPage page) {
    static const PageInfo general{
        "General", "What happens after a capture, and where it goes", "gearshape.fill",
        QColor(142, 142, 147),
        "after capture clipboard save folder format png jpeg sound login cli terminal retina"};
    static const PageInfo capture{
        "Capture", "Selection, content, and window captures", "camera.viewfinder",
        QColor(47, 128, 237),
        "freeze magnifier crosshair pointer cursor shadow window background padding timer"};
    static const PageInfo recording{"Recording", "Video, audio, camera, clicks, and keystrokes",
                                    "record.circle.fill", QColor(229, 72, 77),
                                    "video codec fps frame rate microphone camera webcam click "
                                    "keystroke gif focus desktop icons"};
    static const PageInfo intelligence{
        "Intelligence", "", "sparkles", DS::accent,
        "ai title alt text translate redact sensitive email phone card key token face"};
    static const PageInfo quickAccess{"Quick Access", "The floating thumbnail after every capture",
                                      "rectangle.stack.fill", QColor(142, 78, 198),
                                      "overlay thumbnail position display size auto close"};
    static const PageInfo shortcuts{"Shortcuts", "Global hotkeys for every action", "command",
                                    QColor(74, 79, 92), "hotkey keyboard keys shortcut"};
    static const PageInfo library{"Library", "How long captures are kept", "books.vertical.fill",
                                  QColor(18, 165, 148),
                                  "history retention keep clear delete finder"};
    // There is no default case, so a compiler can warn about an enumerator left out. A value
    // outside the enumeration falls through to the General record.
    switch (page) {
    case SettingsPage::general:
        return general;
    case SettingsPage::capture:
        return capture;
    case SettingsPage::recording:
        return recording;
    case SettingsPage::intelligence:
        return intelligence;
    case SettingsPage::quickAccess:
        return quickAccess;
    case SettingsPage::shortcuts:
        return shortcuts;
    case SettingsPage::library:
        return library;
    }
    return general;
}

// Space separators (U+0020, U+00A0, U+2000…, U+3000) and the tab; line breaks are kept.
bool isTrimmed(QChar c) {
    // A line feed is a control character and not a space separator, so it fails both tests.
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

// Moves two ends towards each other and copies once. For a space, a tab, "gif" and a space, begin
// stops at 2 and end at 5, leaving "gif". In a text of nothing but spaces begin reaches end, the
// second loop does not run and the result is empty.
QString trimmed(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimmed(text.at(begin)))
        ++begin;
    while (end > begin && isTrimmed(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

namespace SettingsPages {

// The sidebar's rows, its search results and settingsPageFromString() all walk this list, so a
// page left out of it has no row and its name is not recognised.
const QList<SettingsPage>& allCases() {
    static const QList<SettingsPage> pages{SettingsPage::general,     SettingsPage::capture,
                                           SettingsPage::recording,   SettingsPage::intelligence,
                                           SettingsPage::quickAccess, SettingsPage::shortcuts,
                                           SettingsPage::library};
    return pages;
}

QString title(SettingsPage page) {
    return QString::fromUtf8(info(page).title);
}

QString subtitle(SettingsPage page) {
    return QString::fromUtf8(info(page).subtitle);
}

QString symbol(SettingsPage page) {
    return QString::fromUtf8(info(page).symbol);
}

QColor color(SettingsPage page) {
    return info(page).color;
}

QString keywords(SettingsPage page) {
    return QString::fromUtf8(info(page).keywords);
}

bool matches(SettingsPage page, const QString& query) {
    const QString folded = TextFolding::fold(trimmed(query));
    if (folded.isEmpty())
        return true;
    // Title and keywords form one text, so a query may span the two: "access overlay" finds Quick
    // Access. "overlay position" does not, because "thumbnail" stands between those words.
    return TextFolding::fold(title(page) + u' ' + keywords(page)).contains(folded);
}

} // namespace SettingsPages

// These names are read back by settingsPageFromString() and are part of the sidebar rows' object
// names, so changing one affects both.
QString toString(SettingsPage page) {
    switch (page) {
    case SettingsPage::general:
        return QStringLiteral("general");
    case SettingsPage::capture:
        return QStringLiteral("capture");
    case SettingsPage::recording:
        return QStringLiteral("recording");
    case SettingsPage::intelligence:
        return QStringLiteral("intelligence");
    case SettingsPage::quickAccess:
        return QStringLiteral("quickAccess");
    case SettingsPage::shortcuts:
        return QStringLiteral("shortcuts");
    case SettingsPage::library:
        return QStringLiteral("library");
    }
    return {};
}

// Searches through toString() instead of a second table, so the two directions cannot disagree. An
// empty text matches no page.
std::optional<SettingsPage> settingsPageFromString(const QString& raw) {
    for (SettingsPage page : SettingsPages::allCases())
        if (toString(page) == raw)
            return page;
    return std::nullopt;
}
