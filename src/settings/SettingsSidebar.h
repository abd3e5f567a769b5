#pragma once

#include "settings/SettingsPage.h"

#include <QList>
#include <QWidget>

class QLabel;
class QLineEdit;
class SettingsNav;
class SidebarRow;

// The settings window's left column: the search field, one row per page that matches the
// search ("No matches" when none does), and the product name with its version at the
// bottom. Return in the search field selects the first page listed; the search only
// filters the list, never the page shown.
class SettingsSidebar : public QWidget {
    Q_OBJECT
public:
    // `shortVersion`: the version the footer shows ("2.1"); empty shows "1.0".
    SettingsSidebar(SettingsNav& nav, const QString& shortVersion, QWidget* parent = nullptr);

    QLineEdit& searchField() const { return *search_; }
    // The pages listed now, in table order.
    QList<SettingsPage> visiblePages() const;
    bool showsNoMatches() const;
    // The footer's version line: "Version 2.1".
    QString versionText() const;
    // The row of a page (for tests and screenshots).
    QWidget* row(SettingsPage page) const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void filter();
    void submit();
    void select(SettingsPage page);

    SettingsNav& nav_;
    QLineEdit* search_;
    QList<SidebarRow*> rows_;
    QLabel* noMatches_;
    QLabel* version_;
};
