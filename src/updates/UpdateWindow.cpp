/*
 * Builds a small window that announces an offered version and opens its download page in the
 * browser. The constructor sets up the widgets and buttons once; showOffer() then fills in the
 * texts and page_ and brings the window to the front.
 */
#include "updates/UpdateWindow.h"

#include "core/TestLog.h"
#include "design/controls/PrimaryButtonStyle.h"
#include "design/controls/SecondaryButtonStyle.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QVBoxLayout>

UpdateWindow::UpdateWindow(QWidget* parent)
    : QWidget(parent, Qt::Window)
    , headline_(new QLabel(this))
    , detail_(new QLabel(this))
    , download_(new PrimaryButtonStyle("Open Download Page", 30, false, false, this)) {
    setWindowTitle("Software Update");
    // Closing by either button or by the window frame deletes the window, so it must be created
    // with new, and a pointer kept to it is invalid afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    QFont bold = headline_->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    headline_->setFont(bold);
    detail_->setWordWrap(true);

    auto* later = new SecondaryButtonStyle("Later", 30, this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(later);
    buttons->addWidget(download_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(10);
    layout->addWidget(headline_);
    layout->addWidget(detail_);
    layout->addSpacing(8);
    layout->addLayout(buttons);

    connect(later, &QAbstractButton::clicked, this, &QWidget::close);
    // page_ is read at the click, not when connecting, so the button opens the page of the latest
    // offer.
    connect(download_, &QAbstractButton::clicked, this, [this] {
        // The page is checked to be https when the feed is read.
        QDesktopServices::openUrl(page_);
        close();
    });
}

// May be called again while the window is open: the new offer replaces the texts and the page
// together.
void UpdateWindow::showOffer(const UpdateFeed::Offer& offer, const QString& currentVersion) {
    page_ = offer.downloadPage;
    headline_->setText(QStringLiteral("Vistrel %1 is available").arg(offer.version));
    detail_->setText(QStringLiteral("You have version %1. The download page has the new "
                                    "version and what changed.")
                         .arg(currentVersion));
    TestLog::record("window-opened", {{"window", "update"}});
    show();
    raise();
    activateWindow();
}
