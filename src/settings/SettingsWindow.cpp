#include "settings/SettingsWindow.h"

#include "design/DS.h"
#include "settings/CaptureSettings.h"
#include "settings/GeneralSettings.h"
#include "settings/HistorySettings.h"
#include "settings/IntelligenceSettings.h"
#include "settings/OverlaySettings.h"
#include "settings/RecordingSettingsView.h"
#include "settings/SettingsHeader.h"
#include "settings/SettingsNav.h"
#include "settings/SettingsSidebar.h"
#include "settings/ShortcutSettings.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

SettingsWindow::SettingsWindow(SettingsNav& nav, const SettingsEnvironment& environment,
                               QWidget* parent)
    : QWidget(parent)
    , nav_(nav)
    , environment_(environment) {
    setObjectName("SettingsWindow");
    setWindowTitle("Settings");
    setFixedSize(880, 620);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(23, 24, 30));
    setPalette(pal);
    setAutoFillBackground(true);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    sidebar_ = new SettingsSidebar(nav, environment.shortVersion, this);
    layout->addWidget(sidebar_);

    auto* column = new QWidget(this);
    QPalette columnPalette = column->palette();
    columnPalette.setColor(QPalette::Window, DS::Graphite::g800);
    column->setPalette(columnPalette);
    column->setAutoFillBackground(true);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);
    header_ = new SettingsHeader(environment, column);
    columnLayout->addWidget(header_);
    scroll_ = new QScrollArea(column);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    columnLayout->addWidget(scroll_, 1);
    layout->addWidget(column, 1);

    auto* close = new QShortcut(QKeySequence::Close, this);
    connect(close, &QShortcut::activated, this, &QWidget::close);

    connect(&nav, &SettingsNav::pageChanged, this, &SettingsWindow::showPage);
    showPage(nav.page());
    // The window itself holds the focus when it opens: otherwise Qt hands it to the first
    // field, the search, and keys meant for the window would filter the list.
    setFocus(Qt::OtherFocusReason);
}

SettingsWindow::~SettingsWindow() = default;

QWidget* SettingsWindow::makePage(SettingsPage page) {
    switch (page) {
    case SettingsPage::general:
        return new GeneralSettings(environment_);
    case SettingsPage::capture:
        return new CaptureSettings(*environment_.defaults);
    case SettingsPage::quickAccess:
        return new OverlaySettings(*environment_.defaults);
    case SettingsPage::shortcuts:
        return new ShortcutSettings(*environment_.shortcuts, *environment_.hotKeys, environment_);
    case SettingsPage::library:
        return new HistorySettings(environment_);
    case SettingsPage::recording:
        return new RecordingSettingsView(environment_);
    case SettingsPage::intelligence: {
        auto* intelligence = new IntelligenceSettings(environment_);
        // A new server address changes what the header says of the model.
        connect(intelligence, &IntelligenceSettings::modelServerChanged, header_,
                &SettingsHeader::refreshIntelligence);
        return intelligence;
    }
    }
    return nullptr;
}

void SettingsWindow::showPage(SettingsPage page) {
    shown_ = page;
    header_->showPage(page);
    // A fresh page each time: its controls read the settings as they are now. The old page
    // goes at once (page changes never come from inside a page), so nothing of it outlives
    // the services it was made with.
    delete scroll_->takeWidget();
    page_ = makePage(page);
    if (!page_)
        page_ = new QWidget();
    page_->setAutoFillBackground(false);
    scroll_->setWidget(page_);
    scroll_->widget()->setAutoFillBackground(false);
    if (page_->objectName().isEmpty())
        page_->setObjectName("page-" + toString(page));
}

void SettingsWindow::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    if (event->isAccepted() && onClose)
        onClose();
}
