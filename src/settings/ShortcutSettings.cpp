/*
 * Builds a page with a card about the classic screenshot keys and one row per action, each with a
 * recorder and a warning icon. The page keeps no shortcuts of its own: a recorded key goes to
 * store_.set(), and the store's changed() signal runs refresh(), which rewrites the card, fields
 * and icons from the store. The rows must exist before the first refresh(), as it looks them up
 * without a check. The rest keeps the layout steady while texts change, and logs state and screen
 * positions through TestLog.
 */
#include "settings/ShortcutSettings.h"

#include "core/TestLog.h"
#include "core/settings/AppPrefs.h"
#include "design/DS.h"
#include "design/Symbols.h"
#include "design/controls/PrimaryButtonStyle.h"
#include "design/controls/SecondaryButtonStyle.h"
#include "design/controls/TextLabel.h"
#include "hotkeys/ShortcutStore.h"
#include "hotkeys/SystemScreenshotShortcuts.h"
#include "settings/SettingsForm.h"
#include "settings/ShortcutRecorder.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using SystemScreenshotShortcuts::ClassicAssignment;
using SystemScreenshotShortcuts::phrase;

// The card's icon: the state's symbol in white on a 30-point rounded tile.
class CardIcon : public QWidget {
public:
    explicit CardIcon(QWidget* parent)
        : QWidget(parent) {
        setFixedSize(30, 30);
    }
    void set(const QString& symbol, ShortcutSettings::CardState state) {
        symbol_ = symbol;
        state_ = state;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        // Two states colour this diagonal themselves, from a lighter shade at the top left to a
        // darker one at the bottom right; the free state replaces the whole gradient with the
        // accent one.
        QLinearGradient g(r.topLeft(), r.bottomRight());
        switch (state_) {
        case ShortcutSettings::CardState::classicKeysTaken:
            g.setColorAt(0, DS::warning.lighter(112));
            g.setColorAt(1, DS::warning.darker(112));
            break;
        case ShortcutSettings::CardState::usesClassicKeys:
            g.setColorAt(0, DS::success.lighter(112));
            g.setColorAt(1, DS::success.darker(112));
            break;
        case ShortcutSettings::CardState::free:
            g = DS::accentGradient(r);
            break;
        }
        p.fillPath(DS::continuousRoundedRect(r, 8), g);
        Symbols::paint(p, symbol_, r, 14, Qt::white);
    }

private:
    QString symbol_;
    ShortcutSettings::CardState state_ = ShortcutSettings::CardState::free;
};

QLabel* styled(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    return TextLabel::make(text, font, color, parent);
}

QJsonObject rectJson(const QRect& r) {
    return {{"x", r.x()}, {"y", r.y()}, {"width", r.width()}, {"height", r.height()}};
}

} // namespace

ShortcutSettings::ShortcutSettings(ShortcutStore& store, HotKeyCenter& hotKeys,
                                   const SettingsEnvironment& environment, QWidget* parent)
    : QWidget(parent)
    , store_(store)
    , environment_(environment)
    , defaults_(*environment.defaults) {
    setObjectName("page-shortcuts");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* form = new SettingsForm(this);
    outer->addWidget(form);

    // The card about the desktop's screenshot keys.
    SettingsSection* keys = form->addSection("Desktop screenshot keys");
    auto* card = new QWidget();
    auto* cardLayout = new QHBoxLayout(card);
    cardLayout->setContentsMargins(0, 8, 0, 8);
    cardLayout->setSpacing(12);
    cardIcon_ = new CardIcon(card);
    cardLayout->addWidget(cardIcon_, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout();
    column->setSpacing(4);
    cardTitle_ = styled({}, DS::systemFont(13, QFont::DemiBold), DS::Graphite::g100, card);
    cardTitle_->setWordWrap(true);
    cardDetail_ = styled({}, DS::systemFont(11.5), DS::Graphite::g300, card);
    cardDetail_->setWordWrap(true);
    column->addWidget(cardTitle_);
    column->addWidget(cardDetail_);
    // The buttons' row keeps its height when no button shows, so the rows below stay put.
    auto* buttonRow = new QWidget(card);
    buttonRow->setFixedHeight(32);
    auto* buttons = new QHBoxLayout(buttonRow);
    buttons->setContentsMargins(0, 4, 0, 0);
    buttons->setSpacing(8);
    openKeyboard_ = new SecondaryButtonStyle("Open Keyboard Settings", 28, buttonRow);
    // Starts without a text because the label names the offered keys, which refresh() fills in.
    useClassic_ = new PrimaryButtonStyle(QString(), 28, false, false, buttonRow);
    buttons->addWidget(openKeyboard_);
    buttons->addWidget(useClassic_);
    buttons->addStretch(1);
    column->addWidget(buttonRow);
    cardLayout->addLayout(column, 1);
    keys->addRow(card);
    // The width the texts wrap at is known only once the layout has sized the title, so
    // eventFilter() waits for its resize to reserve the card's height.
    cardTitle_->installEventFilter(this);
    connect(openKeyboard_, &QAbstractButton::clicked, this, [this] {
        if (environment_.openKeyboardSettings)
            environment_.openKeyboardSettings();
    });
    connect(useClassic_, &QAbstractButton::clicked, this, [this] { store_.useClassicKeys(); });

    // One row per action.
    SettingsSection* actions = form->addSection("Actions");
    for (AppAction action : AppActions::allCases()) {
        auto* row = new QWidget();
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
        auto* icon = new QLabel(row);
        icon->setPixmap(Symbols::pixmap(AppActions::symbol(action), 13, DS::Graphite::g200,
                                        devicePixelRatioF()));
        icon->setFixedWidth(20);
        layout->addWidget(icon);
        layout->addWidget(SettingsControls::label(AppActions::title(action), row));
        layout->addStretch(1);
        auto* warning = new QLabel(row);
        warning->setPixmap(
            Symbols::pixmap("exclamationmark.triangle.fill", 13, DS::warning, devicePixelRatioF()));
        warning->hide();
        layout->addWidget(warning);
        auto* recorder = new ShortcutRecorder(hotKeys, store_.layout(), row);
        recorder->setObjectName("recorder-" + AppActions::rawValue(action));
        recorder->setFixedSize(150, 26);
        if (environment_.beep)
            recorder->beep = environment_.beep;
        // setShortcut() never calls onChange, so filling a field here or in refresh() doesn't
        // write back to the store.
        recorder->setShortcut(store_.shortcut(action));
        recorder->onChange = [this, action](const std::optional<Shortcut>& shortcut) {
            TestLog::record(
                "shortcut-recorded",
                {{"action", AppActions::rawValue(action)},
                 {"shortcut", shortcut ? shortcut->displayName(store_.layout()) : QString()}});
            // The recorder has already ended its recording here, so when changed() leads refresh()
            // back to this field, the stored value is taken at once instead of waiting.
            store_.set(shortcut, action);
        };
        connect(recorder, &ShortcutRecorder::recordingChanged, this, [action](bool recording) {
            TestLog::record("shortcut-recording",
                            {{"action", AppActions::rawValue(action)}, {"recording", recording}});
        });
        layout->addWidget(recorder);
        actions->addRow(row);
        // refresh() walks the same allCases() list and uses both lookups unchecked, so each action
        // needs an entry in each map.
        recorders_.insert(action, recorder);
        warnings_.insert(action, warning);
    }
    auto* footer = new QWidget();
    auto* footerLayout = new QHBoxLayout(footer);
    footerLayout->setContentsMargins(0, 2, 0, 0);
    footerLayout->addWidget(
        SettingsControls::help("Click a field and press keys. Backspace or Delete clears it."));
    footerLayout->addStretch(1);
    restore_ = new SecondaryButtonStyle("Restore Defaults", 28, footer);
    footerLayout->addWidget(restore_);
    actions->setFooter(footer);
    form->finish();
    connect(restore_, &QAbstractButton::clicked, this, &ShortcutSettings::restoreDefaults);

    connect(&store_, &ShortcutStore::changed, this, &ShortcutSettings::refresh);
    // Coming back from the desktop's keyboard settings shows what changed there.
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive)
                    store_.refreshSystemReserved();
            });
    store_.refreshSystemReserved(); // emits changed(), which fills the page
    refresh();
    // Every start() begins the 300 ms again, so a run of moves while scrolling gives one report,
    // after the last of them.
    reportTimer_.setSingleShot(true);
    reportTimer_.setInterval(300);
    connect(&reportTimer_, &QTimer::timeout, this, &ShortcutSettings::reportFields);
}

// A row has one icon, so the first match wins when an action is in several of the store's sets:
// one that is both in conflicts() and in refused() counts as a conflict. refresh() logs by this
// result too, so an action appears in at most one of its three lists.
ShortcutSettings::Warning ShortcutSettings::warning(AppAction action) const {
    if (store_.systemReserved().contains(action))
        return Warning::systemReserved;
    if (store_.conflicts().contains(action))
        return Warning::conflict;
    if (store_.refused().contains(action))
        return Warning::refused;
    return Warning::none;
}

QString ShortcutSettings::warningText(AppAction action) const {
    switch (warning(action)) {
    case Warning::systemReserved:
        return "The desktop still uses this for its own screenshots, so it won't reach Vistrel. "
               "Turn it off in the desktop's keyboard settings.";
    case Warning::conflict:
        return "This shortcut is already used by another app or the desktop.";
    case Warning::refused: {
        // `held` is the combination that was turned down, `kept` the one the store still has for
        // the action. With a refused Ctrl+Print and an empty `kept`, the text ends in "this action
        // still has no shortcut."
        const QString held = store_.refused().value(action).displayName(store_.layout());
        const QString kept = store_.displayName(action);
        return "The desktop or another app keeps " + held + " for itself, so " +
               (kept.isEmpty() ? QString("this action still has no shortcut.")
                               : "this action keeps " + kept + ".");
    }
    case Warning::none:
        break;
    }
    return {};
}

namespace {
QStringList names(const QList<Shortcut>& shortcuts) {
    QStringList out;
    for (const Shortcut& shortcut : shortcuts)
        out << shortcut.displayName(nullptr); // Print has a fixed name in every layout
    return out;
}

QStringList classicNames(const QList<ClassicAssignment>& classics) {
    QList<Shortcut> shortcuts;
    for (const ClassicAssignment& classic : classics)
        shortcuts << classic.shortcut;
    return names(shortcuts);
}
} // namespace

// The title and detail of the card in a state; `taken` names the keys the desktop keeps.
std::pair<QString, QString> ShortcutSettings::cardTexts(CardState state, const QString& taken) {
    const QList<ClassicAssignment>& classics = SystemScreenshotShortcuts::classicAssignments();
    switch (state) {
    case CardState::classicKeysTaken:
        return {"The desktop is using " + taken,
                "The desktop takes these keys before any app sees them. In its keyboard "
                "settings, find the screenshot shortcuts and turn off the ones you want here. "
                "This page updates when you come back."};
    case CardState::usesClassicKeys: {
        QStringList parts;
        for (const ClassicAssignment& classic : classics)
            parts << classic.shortcut.displayName(nullptr) + " " + classic.role;
        return {parts.join(", "), "Your familiar screenshot keys now open Vistrel."};
    }
    case CardState::free:
        break;
    }
    return {phrase(classicNames(classics)) + " are free",
            "The desktop doesn't use them. Assign them here to replace its built-in screenshots."};
}

// The card is as tall as its tallest state at its width, so that a change of state never
// moves the rows below it.
void ShortcutSettings::reserveCardHeight() {
    // All classic keys stand in for the taken ones, so the reserved height doesn't depend on which
    // of them the desktop holds at the moment.
    const QString allKeys = phrase(classicNames(SystemScreenshotShortcuts::classicAssignments()));
    // The two maxima are independent and may come from different states. With titles of 16, 32 and
    // 16 and details of 45, 30 and 30, the card reserves 32 and 45.
    int title = 0, detail = 0;
    for (CardState state :
         {CardState::classicKeysTaken, CardState::usesClassicKeys, CardState::free}) {
        const auto [t, d] = cardTexts(state, allKeys);
        // Measured as the label itself lays the text out.
        const auto height = [](QLabel* label, const QString& text) {
            QLabel probe(text);
            probe.setFont(label->font());
            probe.setWordWrap(true);
            return probe.heightForWidth(label->width());
        };
        title = std::max(title, height(cardTitle_, t));
        detail = std::max(detail, height(cardDetail_, d));
    }
    // A new minimum can resize the title and bring eventFilter() back here. At an unchanged width
    // the same heights come out, and setting an equal minimum changes nothing, so this settles.
    cardTitle_->setMinimumHeight(title);
    cardDetail_->setMinimumHeight(detail);
}

bool ShortcutSettings::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && watched == cardTitle_)
        reserveCardHeight();
    return QWidget::eventFilter(watched, event);
}

QString ShortcutSettings::cardTitle() const {
    return cardTitle_->text();
}

QString ShortcutSettings::cardDetail() const {
    return cardDetail_->text();
}

QStringList ShortcutSettings::cardButtons() const {
    QStringList shown;
    // isHidden() tells what setShown() asked for. isVisible() would be false for both buttons
    // while the page itself isn't on the screen, as during the refresh() in the constructor.
    for (QAbstractButton* button : {openKeyboard_, useClassic_})
        if (!button->isHidden())
            shown << button->text();
    return shown;
}

void ShortcutSettings::refresh() {
    // Taken keys come first: if the store reports both conditions, the card shows the warning and
    // not the check mark.
    if (store_.classicKeysTaken())
        cardState_ = CardState::classicKeysTaken;
    else if (store_.usesClassicKeys())
        cardState_ = CardState::usesClassicKeys;
    else
        cardState_ = CardState::free;

    // The constructor puts a CardIcon here and nothing in this code replaces it, which is what the
    // unchecked cast relies on.
    auto* icon = static_cast<CardIcon*>(cardIcon_);
    switch (cardState_) {
    case CardState::classicKeysTaken:
        icon->set("exclamationmark.triangle.fill", cardState_);
        break;
    case CardState::usesClassicKeys:
        icon->set("checkmark", cardState_);
        break;
    case CardState::free:
        icon->set("keyboard", cardState_);
        break;
    }
    const auto [title, detail] = cardTexts(cardState_, phrase(names(store_.takenClassicKeys())));
    cardTitle_->setText(title);
    cardDetail_->setText(detail);

    // The offer names only the keys that can be had: those no other client keeps.
    const QList<ClassicAssignment> offered = store_.offeredClassicKeys();
    QStringList help;
    for (const ClassicAssignment& classic : offered)
        help << classic.role + " " + classic.shortcut.displayName(nullptr);
    // Two offered keys named A and B give "Use A, B Here". With none the text has a gap in the
    // middle, but the button is then hidden below.
    useClassic_->setText("Use " + classicNames(offered).join(", ") + " Here");
    useClassic_->setToolTip(help.join(", "));
    // An environment without this callback counts as having no keyboard settings, so the button
    // stays hidden instead of doing nothing when clicked.
    const bool canOpen = environment_.hasKeyboardSettings && environment_.hasKeyboardSettings();
    setShown(openKeyboard_, cardState_ == CardState::classicKeysTaken && canOpen);
    // Depends on the offer and not on the card's state, so this button can stand beside Open
    // Keyboard Settings when only some of the keys are taken.
    setShown(useClassic_, !offered.isEmpty());

    // Built after both setShown() calls, because cardButtons() reads the buttons' hidden flags.
    const QJsonObject card{{"title", title},
                           {"buttons", QJsonArray::fromStringList(cardButtons())}};
    const QString cardKey = QString::fromUtf8(QJsonDocument(card).toJson(QJsonDocument::Compact));
    // The compact JSON serves as the comparison key. It holds the title and the buttons but not
    // the detail, so a change in the detail alone isn't logged.
    if (cardKey != reportedCard_) {
        reportedCard_ = cardKey;
        TestLog::record("settings-shortcut-card", card);
    }

    QJsonArray reserved, conflicts, refused;
    for (AppAction action : AppActions::allCases()) {
        // A field that is recording keeps this value back until it ends, so a refresh() in the
        // middle doesn't disturb the user's input.
        recorders_.value(action)->setShortcut(store_.shortcut(action));
        QLabel* icon = warnings_.value(action);
        const Warning w = warning(action);
        icon->setVisible(w != Warning::none);
        icon->setToolTip(warningText(action));
        if (w == Warning::systemReserved)
            reserved.append(AppActions::rawValue(action));
        else if (w == Warning::conflict)
            conflicts.append(AppActions::rawValue(action));
        else if (w == Warning::refused)
            refused.append(AppActions::rawValue(action));
    }
    // Tests read which rows warn; logged only when that changes.
    const QJsonObject shown{{"reserved", reserved}, {"conflicts", conflicts}, {"refused", refused}};
    // The arrays are filled in allCases() order, so the same set of warnings gives the same string
    // each time.
    const QString key = QString::fromUtf8(QJsonDocument(shown).toJson(QJsonDocument::Compact));
    if (key != reportedWarnings_) {
        reportedWarnings_ = key;
        TestLog::record("settings-shortcut-warnings", shown);
    }
}

// A button that loses its place while focused would hand the focus on, and the page would
// scroll to wherever the focus lands.
void ShortcutSettings::setShown(QWidget* button, bool shown) {
    if (!shown && button->hasFocus())
        button->clearFocus();
    button->setVisible(shown);
}

// The preference is reset before load(), so that the store doesn't read the user's old choices
// again, and registration comes last, once the store holds the defaults. The rows aren't touched
// here: they follow only when the store emits changed().
void ShortcutSettings::restoreDefaults() {
    AppPrefs::shortcuts.reset(defaults_);
    store_.load();
    store_.registerAll();
}

void ShortcutSettings::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The page is the timer's context object, so a page deleted within the 500 ms, as happens when
    // the user switches pages, gets no call.
    if (TestLog::enabled())
        QTimer::singleShot(500, this, &ShortcutSettings::reportFields);
}

// Where the fields and Restore Defaults sit on the screen, for tests that click them; late
// enough for the window manager to have placed the window, and again after scrolling.
void ShortcutSettings::reportFields() {
    QJsonObject fields;
    for (auto it = recorders_.cbegin(); it != recorders_.cend(); ++it)
        fields.insert(AppActions::rawValue(it.key()),
                      rectJson(QRect(it.value()->mapToGlobal(QPoint(0, 0)), it.value()->size())));
    // Positions are global and given whether or not the item can be seen: a field scrolled out of
    // view is listed, and so is useClassic_ while hidden. The card's log entry tells which buttons
    // show.
    TestLog::record(
        "settings-shortcut-fields",
        {{"fields", fields},
         {"restore", rectJson(QRect(restore_->mapToGlobal(QPoint(0, 0)), restore_->size()))},
         {"useClassic",
          rectJson(QRect(useClassic_->mapToGlobal(QPoint(0, 0)), useClassic_->size()))}});
}

void ShortcutSettings::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // Inside a scroll area, scrolling moves the whole page, so this event catches it. Moves made
    // before the page is visible are left to the report that showEvent() schedules.
    if (TestLog::enabled() && isVisible())
        reportTimer_.start();
}
