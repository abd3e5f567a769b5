/*
 * Draws the page list with its search box and version footer, and passes the user's choice on to
 * SettingsNav. The sidebar keeps no selection of its own: a click or Enter calls select(), which
 * sets the page in nav_, and the pageChanged signal comes back to filter(), which marks the row.
 * Typing runs the same filter(), so it is the single place that sets row visibility, selection and
 * the "No matches" line. Searching alone does not change the page.
 */
#include "settings/SettingsSidebar.h"

#include "design/DS.h"
#include "design/Symbols.h"
#include "design/controls/AppIconView.h"
#include "design/controls/ControlPainting.h"
#include "design/controls/TextLabel.h"
#include "settings/PageTile.h"
#include "settings/SettingsNav.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

// One page in the list: its tile and title; the selected row sits on the accent gradient.
class SidebarRow : public QAbstractButton {
public:
    // The page's raw name goes into the object name, such as "row-capture", so a row can be found
    // without relying on its displayed title.
    SidebarRow(SettingsPage page, QWidget* parent)
        : QAbstractButton(parent)
        , page_(page) {
        setText(SettingsPages::title(page));
        setFixedHeight(30);
        setCursor(Qt::PointingHandCursor);
        // Clicking a row leaves the keyboard focus where it is, for example in the search field.
        setFocusPolicy(Qt::NoFocus);
        setObjectName("row-" + toString(page));
    }

    SettingsPage page() const { return page_; }
    // Changes the look and emits nothing, so filter() can call it while handling pageChanged
    // without starting a loop.
    void setSelected(bool selected) {
        selected_ = selected;
        update();
    }

    QSize sizeHint() const override { return QSize(200, 30); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        if (selected_) {
            QLinearGradient g(r.topLeft(), r.topRight());
            g.setColorAt(0, QColor(111, 107, 255));
            g.setColorAt(1, QColor(59, 155, 255));
            p.fillPath(DS::continuousRoundedRect(r, 7), g);
        } else if (underMouse()) {
            p.fillPath(DS::continuousRoundedRect(r, 7), ControlPainting::white(0.05));
        }
        // Centred in the row: at height 30 the 20-pixel tile starts at (30 - 20) / 2 = 5.
        const QRectF tile(8, (r.height() - 20) / 2, 20, 20);
        PageTile::paint(p, tile, page_, selected_);
        p.setFont(DS::systemFont(13, selected_ ? QFont::Medium : QFont::Normal));
        p.setPen(selected_ ? QColor(Qt::white) : DS::Graphite::g100);
        // Leaves 9 pixels after the tile and 8 at the right edge. In a row 200 wide the tile ends
        // at 28, so the text starts at 37 and is 155 wide, ending at 192.
        p.drawText(QRectF(tile.right() + 9, 0, r.width() - tile.right() - 17, r.height()),
                   Qt::AlignVCenter | Qt::AlignLeft, text());
    }
    // paintEvent() reads underMouse(), so entering and leaving must each ask for a repaint or the
    // hover fill would lag behind the pointer.
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

private:
    SettingsPage page_;
    bool selected_ = false;
};

namespace {

// The rounded search box: a magnifier and a frameless line edit; its rim shows the focus.
class SearchBox : public QWidget {
public:
    // The layout makes the box the parent of the line edit, though the caller keeps using its
    // pointer. The left margin of 27 clears the magnifier, which is painted from 6 to 24.
    SearchBox(QLineEdit* edit, QWidget* parent)
        : QWidget(parent)
        , edit_(edit) {
        setFixedHeight(28);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(27, 0, 9, 0);
        layout->addWidget(edit);
        // The focus belongs to the line edit while the rim is painted by the box, so the box has
        // to watch the edit's events.
        edit->installEventFilter(this);
    }

protected:
    // Returning false lets the line edit handle the event as usual; the filter just observes.
    // update() queues the repaint, so hasFocus() is read after the focus change.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut)
            update();
        return false;
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const QPainterPath shape = DS::continuousRoundedRect(r, 7);
        p.fillPath(shape, ControlPainting::white(0.06));
        if (edit_->hasFocus()) {
            p.setPen(QPen(DS::accentRing, 1));
            p.drawPath(shape);
        }
        Symbols::paint(p, "magnifyingglass", QRectF(6, 0, 18, height()), 11, DS::Graphite::g300);
    }

private:
    QLineEdit* edit_;
};

QLabel* coloured(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    return TextLabel::make(text, font, color, parent);
}

} // namespace

// The navigation object is held by reference and must outlive the sidebar. The rows and the "No
// matches" label have to exist before the closing filter() call, which touches them all.
SettingsSidebar::SettingsSidebar(SettingsNav& nav, const QString& shortVersion, QWidget* parent)
    : QWidget(parent)
    , nav_(nav)
    , search_(new QLineEdit(this)) {
    setFixedWidth(220);
    auto* layout = new QVBoxLayout(this);
    // The window manager draws the title bar above, so the list starts near the top.
    layout->setContentsMargins(10, 16, 10, 10);
    layout->setSpacing(2);

    search_->setPlaceholderText("Search");
    search_->setFrame(false);
    search_->setFont(DS::systemFont(12));
    search_->setClearButtonEnabled(false);
    // Turns off the system's focus ring on macOS, as SearchBox draws its own rim.
    search_->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette pal = search_->palette();
    // A transparent base lets the rounded fill painted by SearchBox show through the line edit.
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Text, DS::Graphite::g100);
    pal.setColor(QPalette::PlaceholderText, DS::Graphite::g400);
    search_->setPalette(pal);
    auto* box = new SearchBox(search_, this);
    auto* boxRow = new QHBoxLayout();
    boxRow->setContentsMargins(4, 0, 4, 12);
    boxRow->addWidget(box);
    layout->addLayout(boxRow);

    // Every page gets a row once, and filtering later hides or shows it. A hidden widget takes no
    // space in the layout, so the remaining rows close up.
    for (SettingsPage page : SettingsPages::allCases()) {
        auto* row = new SidebarRow(page, this);
        connect(row, &QAbstractButton::clicked, this, [this, page] { select(page); });
        rows_ << row;
        layout->addWidget(row);
    }
    noMatches_ = coloured("No matches", DS::systemFont(12), DS::Graphite::g400, this);
    noMatches_->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(noMatches_);
    layout->addStretch(1);

    auto* footer = new QHBoxLayout();
    footer->setContentsMargins(8, 8, 8, 8);
    footer->setSpacing(8);
    footer->addWidget(new AppIconView(26, this));
    auto* names = new QVBoxLayout();
    names->setSpacing(1);
    names->addWidget(
        coloured("Vistrel", DS::systemFont(11, QFont::DemiBold), DS::Graphite::g200, this));
    version_ =
        coloured("Version " + (shortVersion.isEmpty() ? QStringLiteral("1.0") : shortVersion),
                 DS::systemFont(10), DS::Graphite::g400, this);
    names->addWidget(version_);
    footer->addLayout(names);
    footer->addStretch(1);
    layout->addLayout(footer);

    // filter() takes no argument, and Qt drops the text or page that these signals carry.
    connect(search_, &QLineEdit::textChanged, this, &SettingsSidebar::filter);
    connect(search_, &QLineEdit::returnPressed, this, &SettingsSidebar::submit);
    connect(&nav_, &SettingsNav::pageChanged, this, &SettingsSidebar::filter);
    // Sets the first selection and hides the "No matches" label, since no signal has fired yet.
    filter();
}

// Computed from the search text on each call, so there is no cached result to keep in step. An
// empty search returns every page.
QList<SettingsPage> SettingsSidebar::visiblePages() const {
    QList<SettingsPage> pages;
    for (SettingsPage page : SettingsPages::allCases())
        if (SettingsPages::matches(page, search_->text()))
            pages << page;
    return pages;
}

// Asks isHidden() because isVisible() is also false while the window itself is not shown, whatever
// filter() decided.
bool SettingsSidebar::showsNoMatches() const {
    return !noMatches_->isHidden();
}

QString SettingsSidebar::versionText() const {
    return version_->text();
}

QWidget* SettingsSidebar::row(SettingsPage page) const {
    for (SidebarRow* row : rows_)
        if (row->page() == page)
            return row;
    return nullptr;
}

// The selected mark follows nav_ even for a row that the search hides, so the row is already right
// when it comes back.
void SettingsSidebar::filter() {
    const QList<SettingsPage> visible = visiblePages();
    for (SidebarRow* row : std::as_const(rows_)) {
        row->setVisible(visible.contains(row->page()));
        row->setSelected(row->page() == nav_.page());
    }
    noMatches_->setVisible(visible.isEmpty());
}

// Enter opens the topmost match: "gif" occurs only in Recording's keywords, so that page opens.
// With an empty search the first page is General, and without a match nothing happens.
void SettingsSidebar::submit() {
    const QList<SettingsPage> visible = visiblePages();
    if (!visible.isEmpty())
        select(visible.first());
}

// Rows are not marked here. Choosing the page already shown emits no signal, so nothing is
// filtered or repainted for it.
void SettingsSidebar::select(SettingsPage page) {
    nav_.setPage(page);
}

void SettingsSidebar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(30, 31, 38, 242));
    // A one-pixel divider along the right edge, at x = 219 for the fixed width of 220, painted
    // over the background.
    p.fillRect(QRectF(width() - 1, 0, 1, height()), ControlPainting::white(0.06));
}
