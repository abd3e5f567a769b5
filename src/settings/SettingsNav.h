#pragma once

#include "settings/SettingsPage.h"

#include <QObject>

// The settings page that is selected. It outlives the window, so a reopened window shows
// the page selected last.
class SettingsNav : public QObject {
    Q_OBJECT
public:
    SettingsPage page() const { return page_; }
    void setPage(SettingsPage page) {
        if (page == page_)
            return;
        page_ = page;
        Q_EMIT pageChanged(page);
    }

Q_SIGNALS:
    void pageChanged(SettingsPage page);

private:
    SettingsPage page_ = SettingsPage::general;
};
