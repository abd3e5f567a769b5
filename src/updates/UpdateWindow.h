#pragma once

#include "updates/UpdateFeed.h"

#include <QLabel>
#include <QWidget>

class QAbstractButton;

// Tells the user that a newer version exists and opens its download page in the browser
// when asked. It never downloads anything itself.
class UpdateWindow : public QWidget {
    Q_OBJECT
public:
    explicit UpdateWindow(QWidget* parent = nullptr);

    void showOffer(const UpdateFeed::Offer& offer, const QString& currentVersion);

    QString headline() const { return headline_->text(); }
    QUrl downloadPage() const { return page_; }
    QAbstractButton* downloadButton() const { return download_; }

private:
    QLabel* headline_;
    QLabel* detail_;
    QAbstractButton* download_;
    QUrl page_;
};
