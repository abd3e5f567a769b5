#pragma once

#include "settings/SettingsEnvironment.h"
#include "settings/SettingsPage.h"

#include <QWidget>

class QLabel;

// The head of the content column: the page's tile with a soft shadow of its colour, its
// title, and its subtitle, or for Intelligence the on-device model's state (a green or
// amber dot and a line of text), checked afresh each time that page is shown.
class SettingsHeader : public QWidget {
    Q_OBJECT
public:
    SettingsHeader(const SettingsEnvironment& environment, QWidget* parent = nullptr);

    void showPage(SettingsPage page);
    // Checks the on-device model again while the Intelligence page is shown.
    void refreshIntelligence();
    QString titleText() const;
    QString subtitleText() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void showIntelligenceStatus(bool available);

    const SettingsEnvironment& environment_;
    SettingsPage page_ = SettingsPage::general;
    QLabel* title_;
    QLabel* subtitle_;
    QWidget* dot_;
    QColor dotColor_;
    int check_ = 0; // the newest availability check; older answers are dropped
};
