/*
 * Shows the current page's tile, title and second line, where the tile is painted directly and the
 * rest are child widgets. showPage() is the one entry point: the constructor, page changes and
 * refreshIntelligence() all go through it. For the Intelligence page it fills in a status at once
 * and starts an asynchronous check whose answer arrives later. The counter check_ ties each answer
 * to the showPage() call that asked for it.
 */
#include "settings/SettingsHeader.h"

#include "design/DS.h"
#include "design/controls/ControlPainting.h"
#include "settings/PageTile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {
constexpr qreal kTile = 46;
constexpr int kLeft = 30;
constexpr int kTop = 24;

void setColor(QLabel* label, const QColor& color) {
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
}

class Dot : public QWidget {
public:
    // Keeps a pointer to the owner's colour instead of a copy, so the owner changes its own field
    // and then calls update() on the dot.
    Dot(QColor* color, QWidget* parent)
        : QWidget(parent)
        , color_(color) {
        setFixedSize(7, 7);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(*color_);
        p.drawEllipse(rect());
    }

private:
    QColor* color_;
};
} // namespace

// The environment is held by reference and must outlive the header, since showPage() calls its
// functions later.
SettingsHeader::SettingsHeader(const SettingsEnvironment& environment, QWidget* parent)
    : QWidget(parent)
    , environment_(environment)
    , title_(new QLabel(this))
    , subtitle_(new QLabel(this)) {
    dot_ = new Dot(&dotColor_, this);
    auto* layout = new QHBoxLayout(this);
    // The text starts 14 pixels right of the painted tile: 30 + 46 + 14 = 90.
    layout->setContentsMargins(kLeft + int(kTile) + 14, kTop, 30, 6);
    auto* text = new QVBoxLayout();
    text->setSpacing(4);
    title_->setFont(DS::systemFont(20, QFont::Bold));
    setColor(title_, Qt::white);
    text->addWidget(title_);
    auto* line = new QHBoxLayout();
    line->setSpacing(6);
    line->addWidget(dot_);
    line->addWidget(subtitle_, 1);
    text->addLayout(line);
    layout->addLayout(text, 1);
    setMinimumHeight(kTop + int(kTile) + 6);
    showPage(page_);
}

QString SettingsHeader::titleText() const {
    return title_->text();
}

QString SettingsHeader::subtitleText() const {
    return subtitle_->text();
}

void SettingsHeader::showPage(SettingsPage page) {
    page_ = page;
    // Counted for every page, so leaving Intelligence also cancels its pending answer. If the
    // check was started as number 2 and another page is then shown, check_ is 3 and answer 2 is
    // dropped.
    ++check_;
    title_->setText(SettingsPages::title(page));
    if (page != SettingsPage::intelligence) {
        dot_->hide();
        subtitle_->setFont(DS::systemFont(12));
        setColor(subtitle_, DS::Graphite::g300);
        subtitle_->setText(SettingsPages::subtitle(page));
        update();
        return;
    }
    dot_->show();
    subtitle_->setFont(DS::systemFont(12, QFont::Medium));
    // The state as last checked at once, then the answer of a fresh check.
    showIntelligenceStatus(false);
    // Calling an empty std::function throws, so without a check function the status set above
    // stays.
    if (!environment_.checkIntelligence)
        return;
    const int check = check_;
    QPointer<SettingsHeader> self(this);
    // Passing `this` as the context runs the continuation in the header's thread, where changing
    // widgets is allowed.
    environment_.checkIntelligence().then(this, [self, check](bool available) {
        if (self && self->check_ == check)
            self->showIntelligenceStatus(available);
    });
    update();
}

// Starts again through showPage(), so an answer still under way from an earlier check is outdated
// and ignored.
void SettingsHeader::refreshIntelligence() {
    if (page_ == SettingsPage::intelligence)
        showPage(page_);
}

void SettingsHeader::showIntelligenceStatus(bool available) {
    if (available) {
        dotColor_ = DS::success;
        setColor(subtitle_, QColor(91, 224, 122));
        subtitle_->setText("Ready · on-device, nothing leaves this computer");
    } else {
        dotColor_ = DS::warning;
        setColor(subtitle_, DS::warning);
        subtitle_->setText(environment_.intelligenceStatus ? environment_.intelligenceStatus()
                                                           : QString());
    }
    dot_->update();
}

void SettingsHeader::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Centres the tile between the top margin and the 6 pixels kept at the bottom. At the minimum
    // height of 76 it starts at 24; at 96 it starts at 34.
    const qreal top = kTop + (height() - kTop - 6 - kTile) / 2;
    const QRectF tile(kLeft, top, kTile, kTile);
    // The glow is painted first so that the tile covers its middle.
    ControlPainting::glow(p, DS::continuousRoundedRect(tile, 0.27 * kTile),
                          SettingsPages::color(page_), 0.35, 12, QPointF(0, 6));
    PageTile::paint(p, tile, page_, false);
}
