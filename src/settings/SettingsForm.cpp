/*
 * Lays out a settings page as a column of sections, each an optional title, a painted panel of
 * rows and an optional footer. SettingsForm stacks the sections, and SettingsSection wraps each
 * control in a row widget whose parent is the panel. The panel keeps no list of rows: it walks its
 * child widgets when it paints, so hiding a row also moves the hairlines. Call finish() after the
 * last addSection().
 */
#include "settings/SettingsForm.h"

#include "design/DS.h"
#include "design/controls/ControlPainting.h"
#include "design/controls/WheelGuard.h"

#include <QHBoxLayout>
#include <QPainter>

namespace {

constexpr int kRowHeight = 38;

// The rounded panel behind a section's rows, with a hairline between visible rows.
class Panel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A one-pixel pen is centred on its path, so the half-pixel inset keeps the rim inside the
        // widget: at width 100 the path runs from 0.5 to 99.5 and the stroke from 0 to 100.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const QPainterPath shape = DS::continuousRoundedRect(r, 10);
        p.fillPath(shape, ControlPainting::white(0.04));
        p.setPen(QPen(ControlPainting::white(0.07), 1));
        p.drawPath(shape);
        // Without antialiasing each hairline fills one crisp pixel row instead of blurring over
        // two.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(ControlPainting::white(0.06));
        bool first = true;
        // Children come in the order they were created, which is the row order because each row is
        // appended to the layout when it is made. The list also holds the layout itself, which the
        // cast turns into null.
        for (QObject* child : children()) {
            auto* row = qobject_cast<QWidget*>(child);
            if (!row || !row->isVisible() || row->property("help").toBool())
                continue;
            // The line sits on the top edge of every visible row but the first. Three rows 38 high
            // start at 2, 40 and 78, so lines are drawn at 40 and 78; with the first row hidden,
            // the next one takes its place and has no line.
            if (!first)
                p.drawLine(14, row->y(), width() - 14, row->y());
            first = false;
        }
    }
};

} // namespace

// panel_ has to be declared before rows_ in the class, because members are initialised in that
// order and the row layout is installed on the panel.
SettingsSection::SettingsSection(const QString& header, QWidget* parent)
    : QWidget(parent)
    , panel_(new Panel(this))
    , rows_(new QVBoxLayout(panel_))
    , outer_(new QVBoxLayout(this)) {
    outer_->setContentsMargins(0, 0, 0, 0);
    outer_->setSpacing(7);
    if (!header.isEmpty()) {
        auto* title = new QLabel(header, this);
        title->setFont(DS::systemFont(12, QFont::DemiBold));
        QPalette pal = title->palette();
        pal.setColor(QPalette::WindowText, DS::Graphite::g200);
        title->setPalette(pal);
        title->setContentsMargins(4, 0, 0, 0);
        outer_->addWidget(title);
    }
    rows_->setContentsMargins(14, 2, 14, 2);
    rows_->setSpacing(0);
    outer_->addWidget(panel_);
}

// Returns the wrapping row, not the content: hide that one to remove the whole line along with its
// hairline.
QWidget* SettingsSection::addRow(QWidget* content) {
    auto* row = new QWidget(panel_);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->addWidget(content);
    WheelGuard::install(content);
    row->setMinimumHeight(kRowHeight);
    rows_->addWidget(row);
    return row;
}

QWidget* SettingsSection::addRow(const QString& label, QWidget* control) {
    auto* row = new QWidget(panel_);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(12);
    layout->addWidget(SettingsControls::label(label, row));
    // The stretch takes up the spare width and so pushes the control to the right edge.
    layout->addStretch(1);
    layout->addWidget(control);
    WheelGuard::install(control);
    row->setMinimumHeight(kRowHeight);
    rows_->addWidget(row);
    return row;
}

QLabel* SettingsSection::addHelp(const QString& text) {
    QLabel* help = SettingsControls::help(text, panel_);
    // Panel::paintEvent looks for this property and draws no hairline above the text.
    help->setProperty("help", true);
    help->setContentsMargins(0, 2, 0, 10);
    rows_->addWidget(help);
    return help;
}

// The section becomes the footer's parent and so its owner. A second call adds another line below
// the first and replaces nothing.
void SettingsSection::setFooter(QWidget* footer) {
    footer->setParent(this);
    footer->setContentsMargins(4, 0, 0, 0);
    outer_->addWidget(footer);
}

SettingsForm::SettingsForm(QWidget* parent)
    : QWidget(parent)
    , layout_(new QVBoxLayout(this)) {
    layout_->setContentsMargins(30, 14, 30, 26);
    layout_->setSpacing(20);
}

SettingsSection* SettingsForm::addSection(const QString& header) {
    auto* section = new SettingsSection(header, this);
    layout_->addWidget(section);
    return section;
}

void SettingsForm::finish() {
    layout_->addStretch(1);
}

namespace SettingsControls {

namespace {
QLabel* text(const QString& text, qreal size, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(DS::systemFont(size));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    return label;
}
} // namespace

QLabel* label(const QString& text, QWidget* parent) {
    // The qualified name is needed because the parameter `text` hides the helper function of the
    // same name.
    return SettingsControls::text(text, 13, DS::Graphite::g100, parent);
}

QLabel* help(const QString& text, QWidget* parent) {
    QLabel* label = SettingsControls::text(text, 11, DS::Graphite::g300, parent);
    label->setWordWrap(true);
    return label;
}

QLabel* value(const QString& text, QWidget* parent) {
    return SettingsControls::text(text, 13, DS::Graphite::g300, parent);
}

} // namespace SettingsControls

SettingsPicker::SettingsPicker(QWidget* parent)
    : QComboBox(parent) {
    // StrongFocus accepts Tab and clicks but not the wheel, unlike a combo box's default policy,
    // so scrolling over the picker does not give it focus.
    setFocusPolicy(Qt::StrongFocus);
    setFont(DS::systemFont(13));
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    WheelGuard::install(this);
}
