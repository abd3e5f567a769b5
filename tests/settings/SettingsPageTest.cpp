/*
 * Checks how a search text selects settings pages and how page names are parsed. Queries run
 * against all pages through matching(), which keeps the order of allCases(), so expected lists
 * must follow that order.
 */
#include "settings/SettingsPage.h"

#include <gtest/gtest.h>

namespace {
using P = SettingsPage;

QList<SettingsPage> matching(const QString& query) {
    QList<SettingsPage> out;
    for (SettingsPage page : SettingsPages::allCases())
        if (SettingsPages::matches(page, query))
            out << page;
    return out;
}
} // namespace

TEST(SettingsPageTest, SearchMatchesTitleAndKeywordsFoldedAsOneText) {
    const QList<SettingsPage> all = SettingsPages::allCases();
    // Case, accents and full-width letters are folded before comparing. Title and keywords form
    // one text, so "general after" matches across their border, while "clip board" fails because
    // inner spaces count. A query that trims to nothing matches all pages.
    const struct {
        QString query;
        QList<SettingsPage> pages;
    } cases[] = {
        {"PNG", {P::general}},
        {"Quick", {P::quickAccess}},
        {"capture", {P::general, P::capture}},
        {QString::fromUtf8("rétention"), {P::library}},
        {"RETENTION", {P::library}},
        {QString::fromUtf8("ｇｉｆ"), {P::recording}},
        {"time", {P::capture}},
        {"key", {P::recording, P::intelligence, P::shortcuts}},
        {"clipboard", {P::general}},
        {"clip board", {}},
        {"general after", {P::general}},
        {"", all},
        {" \t  ", all},
        {QString::fromUtf8("\u3000png\u00a0"), {P::general}}, // other space separators trim
        {"png\n", {}},                                        // line breaks do not
    };
    for (const auto& c : cases)
        EXPECT_EQ(matching(c.query), c.pages) << c.query.toStdString();
}

TEST(SettingsPageTest, RawValuesAreTheCaseNamesExactly) {
    EXPECT_EQ(settingsPageFromString("quickAccess"), SettingsPage::quickAccess);
    // Near misses in case or spacing give no page, not a closest guess.
    for (const char* raw : {"QuickAccess", "Quick Access", "", "quickaccess"})
        EXPECT_EQ(settingsPageFromString(raw), std::nullopt) << raw;
    for (SettingsPage page : SettingsPages::allCases())
        EXPECT_EQ(settingsPageFromString(toString(page)), page);
}
