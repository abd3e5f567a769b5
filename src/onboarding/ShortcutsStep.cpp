/*
 * Lists six actions with their current shortcuts in one card, above a hint with a button that
 * calls back to open the settings. The constructor makes one row per entry of actions(), and the
 * first entry gets a taller row, an accented tile and a subtitle. Nothing here follows shortcut
 * changes: the caps widget in each row listens to the store by itself. The card keeps its own list
 * of the rows, which it needs when painting to place the separators.
 */
#include "onboarding/ShortcutsStep.h"

#include "design/DS.h"
#include "design/Symbols.h"
#include "design/controls/ControlPainting.h"
#include "design/controls/SecondaryButtonStyle.h"
#include "hotkeys/SystemScreenshotShortcuts.h"
#include "onboarding/OnboardingText.h"
#include "onboarding/ShortcutCaps.h"
#include "onboarding/StepCard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The card of rows: faint fill, hairline rim, and a separator under every row but the last,
// starting under the text (58 points in), not under the icon.
class ListCard : public StepCard {
public:
    explicit ListCard(QWidget* parent)
        : StepCard(0.04, 0.06, parent) {}
    // From top to bottom, in the order they were added to the layout; painting relies on it to
    // leave out the last row's separator. The rows are owned by the card as its children, not by
    // this list.
    QList<QWidget*> rows;

protected:
    // The base class paints first, or its fill would cover the lines. Its painter is finished by
    // the time it returns, so a second one can be opened on the same widget.
    void paintEvent(QPaintEvent* event) override {
        StepCard::paintEvent(event);
        QPainter p(this);
        for (qsizetype i = 0; i + 1 < rows.size(); ++i) {
            const QRect row = rows[i]->geometry();
            // QRect's bottom() is top + height - 1, so the first row, 62 high at y = 0, has its
            // line at y = 61, still inside the row. The 58 is the row's left margin of 16, the
            // tile's 30 and the spacing of 12, so it has to change along with them.
            p.fillRect(QRectF(58, row.bottom(), width() - 58, 1), ControlPainting::white(0.05));
        }
    }
};

// The action's symbol on a 30-point tile: white on the accent gradient for the first row,
// light grey on a faint tile for the others.
class ActionTile : public QWidget {
public:
    ActionTile(const QString& symbol, bool accent, QWidget* parent)
        : QWidget(parent)
        , symbol_(symbol)
        , accent_(accent) {
        setFixedSize(30, 30);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        const QPainterPath tile = DS::continuousRoundedRect(r, 8);
        if (accent_)
            p.fillPath(tile, DS::accentGradient(r));
        else
            p.fillPath(tile, ControlPainting::white(0.06));
        Symbols::paint(p, symbol_, r, 13, accent_ ? QColor(Qt::white) : DS::Graphite::g200);
    }

private:
    QString symbol_;
    bool accent_;
};

} // namespace

using OnboardingText::label;

// The list is built on the first call and kept, so the returned reference stays valid. Its order
// matters: whatever stands first gets the emphasized row.
const QList<AppAction>& ShortcutsStep::actions() {
    static const QList<AppAction> list{AppAction::allInOne,         AppAction::captureArea,
                                       AppAction::captureWindow,    AppAction::captureText,
                                       AppAction::scrollingCapture, AppAction::recordScreen};
    return list;
}

QString ShortcutsStep::hintText() {
    return "Prefer " + SystemScreenshotShortcuts::classicList() +
           "? Move the desktop's screenshot keys over to Vistrel.";
}

// The store goes only to the caps, which accept null. The callback may be empty, and the button
// then does nothing.
ShortcutsStep::ShortcutsStep(ShortcutStore* shortcuts, std::function<void()> openShortcutSettings,
                             QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(14);
    layout->addWidget(OnboardingText::heading(QStringLiteral("Shortcuts"), this));

    auto* card = new ListCard(this);
    auto* rows = new QVBoxLayout(card);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    for (qsizetype i = 0; i < actions().size(); ++i) {
        const AppAction action = actions()[i];
        const bool first = i == 0;
        auto* row = new QWidget(card);
        // Together the rows make a card 312 points high: 62 for the first and 50 for each of the
        // other five.
        row->setFixedHeight(first ? 62 : 50);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(16, 0, 16, 0);
        line->setSpacing(12);
        line->addWidget(new ActionTile(AppActions::symbol(action), first, row));
        auto* text = new QVBoxLayout();
        text->setSpacing(2);
        text->addWidget(
            label(AppActions::title(action), DS::systemFont(13, QFont::DemiBold), Qt::white, row));
        if (first) {
            // Wraps beside wide caps rather than being cut.
            QLabel* subtitle = label(QStringLiteral("Area, window, screen, recording, and OCR "
                                                    "from one bar"),
                                     DS::systemFont(11), DS::Graphite::g300, row);
            subtitle->setWordWrap(true);
            text->addWidget(subtitle);
        }
        line->addLayout(text, 1);
        auto* caps = new ShortcutCaps(action, true, shortcuts, row);
        // Names the caps after their action, so that one row's caps can be found among the page's
        // children.
        caps->setObjectName(toString(action));
        line->addWidget(caps);
        rows->addWidget(row);
        // Only the pointer is kept. The row has no final geometry yet; the card reads it at each
        // paint, after the layout has run.
        card->rows << row;
    }
    layout->addWidget(card);

    auto* hint = new QHBoxLayout();
    hint->setSpacing(10);
    QLabel* hintLabel = label(hintText(), DS::systemFont(11.5), DS::Graphite::g300, this);
    hintLabel->setWordWrap(true);
    hint->addWidget(hintLabel, 1);
    hint->addSpacing(8);
    auto* setUp = new SecondaryButtonStyle(QStringLiteral("Set Up…"), 28, this);
    setUp->setObjectName(QStringLiteral("setUp"));
    connect(setUp, &QAbstractButton::clicked, this, [open = std::move(openShortcutSettings)] {
        if (open)
            open();
    });
    hint->addWidget(setUp, 0, Qt::AlignVCenter);
    layout->addLayout(hint);
    layout->addStretch(1);
}
