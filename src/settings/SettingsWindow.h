#pragma once

#include "settings/SettingsEnvironment.h"
#include "settings/SettingsPage.h"

#include <QWidget>
#include <functional>

class QScrollArea;
class SettingsHeader;
class SettingsNav;
class SettingsSidebar;

// The settings window: a fixed 880 × 620 window titled "Settings" with the searchable page
// list on the left and, on the right, the header above the selected page, built afresh
// each time the page changes. Tells `onClose` when it is closing.
class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    SettingsWindow(SettingsNav& nav, const SettingsEnvironment& environment,
                   QWidget* parent = nullptr);
    ~SettingsWindow() override;

    SettingsSidebar& sidebar() const { return *sidebar_; }
    SettingsHeader& header() const { return *header_; }
    // The content of the page shown now (an empty widget for a page without controls here).
    QWidget* page() const { return page_; }
    SettingsPage pageShown() const { return shown_; }

    std::function<void()> onClose;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void showPage(SettingsPage page);
    QWidget* makePage(SettingsPage page);

    SettingsNav& nav_;
    const SettingsEnvironment& environment_;
    SettingsSidebar* sidebar_;
    SettingsHeader* header_;
    QScrollArea* scroll_;
    QWidget* page_ = nullptr;
    SettingsPage shown_ = SettingsPage::general;
};
