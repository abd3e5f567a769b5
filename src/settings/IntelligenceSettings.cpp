/*
 * Builds the page for the local model server, the features that depend on it and the kinds of
 * content to redact. Typing in the server field stores the text at once and restarts a timer; when
 * typing pauses, checkModel asks whether the model is available, and the answer enables or
 * disables the two title switches and the language picker. Only the answer to the newest check
 * counts. The redaction chips work apart from this: a press goes through setKind, which rewrites
 * the stored list.
 */
#include "settings/IntelligenceSettings.h"

#include "core/settings/IntelligencePrefs.h"
#include "design/DS.h"
#include "design/controls/AccentSwitchStyle.h"
#include "design/controls/ChoiceChip.h"
#include "design/controls/FlowLayout.h"
#include "intelligence/AIService.h"
#include "platform/ai/ModelServerAddress.h"
#include "settings/SettingsBindings.h"
#include "settings/SettingsForm.h"
#include "util/SystemColors.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QVBoxLayout>

using namespace SettingsBindings;
using namespace IntelligencePrefs;

const QStringList& IntelligenceSettings::languages() {
    static const QStringList codes{"en", "es", "fr", "de", "it", "pt", "nl", "sv", "pl",
                                   "tr", "ru", "uk", "ar", "hi", "ja", "ko", "zh"};
    return codes;
}

QString IntelligenceSettings::languageName(const QString& code) {
    // The interface is in English, so the names are too.
    const QLocale::Language language = QLocale(code).language();
    // QLocale falls back to the C locale for a code it does not know; the code is then shown as it
    // is, while "de" gives "German".
    if (language == QLocale::C || language == QLocale::AnyLanguage)
        return code;
    const QString name = QLocale::languageToString(language);
    return name.isEmpty() ? code : name;
}

QString IntelligenceSettings::chipTitle(SensitiveDetector::Kind kind) {
    using Kind = SensitiveDetector::Kind;
    switch (kind) {
    case Kind::email:
        return "Email addresses";
    case Kind::phone:
        return "Phone numbers";
    case Kind::card:
        return "Card numbers";
    case Kind::secret:
        return "API keys, tokens, passwords";
    case Kind::ip:
        return "IP addresses";
    // Leaves the switch for the return after it, so the function has a result on every path. With
    // no default label, the compiler can still warn about a kind added later.
    case Kind::face:
        break;
    }
    return "Faces";
}

// An empty field is accepted because it means no server; other text has to parse as a server
// address.
bool IntelligenceSettings::acceptsServer(const QString& text) {
    return text.trimmed().isEmpty() || ModelServerAddress::parse(text).has_value();
}

IntelligenceSettings::IntelligenceSettings(const SettingsEnvironment& environment, QWidget* parent)
    : QWidget(parent)
    , environment_(environment)
    , defaults_(*environment.defaults)
    , kinds_(SensitiveDetector::enabledKinds(defaults_)) {
    setObjectName("page-intelligence");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* form = new SettingsForm(this);
    outer->addWidget(form);

    SettingsSection* ai = form->addSection("On-device AI");
    server_ = new QLineEdit(modelServer.value(defaults_));
    server_->setObjectName(modelServer.key());
    server_->setPlaceholderText("http://127.0.0.1:8080");
    server_->setFont(DS::systemFont(13));
    server_->setMinimumWidth(240);
    ai->addRow("Model server", server_);
    serverProblem_ =
        ai->addHelp("Enter an http address on this computer, such as http://127.0.0.1:8080.");
    QPalette problemPalette = serverProblem_->palette();
    problemPalette.setColor(QPalette::WindowText, SystemColors::color(SystemColor::red));
    serverProblem_->setPalette(problemPalette);
    titles_ = toggle("Give captures descriptive titles for search", autoTitles, defaults_);
    ai->addRow(titles_);
    smartNames_ = toggle("Name saved files with a descriptive title", smartFileNames, defaults_);
    ai->addRow(smartNames_);
    QList<Choice> languageChoices;
    for (const QString& code : languages())
        languageChoices.append({languageName(code), code});
    // A stored code outside the list (a locale's own language) selects nothing and stays.
    language_ = picker(translateTarget, defaults_, languageChoices);
    ai->addRow("Translate into", language_);
    ai->setFooter(SettingsControls::help(
        "Uses a model server running on this computer. Screenshots, text, and recordings "
        "never leave it."));

    SettingsSection* redaction = form->addSection("Redaction");
    autoRedact_ = toggle("Automatically redact new screenshots", autoRedactNewCaptures, defaults_);
    redaction->addRow(autoRedact_);
    auto* chipBox = new QWidget();
    auto* flow = new FlowLayout(8, chipBox);
    flow->setContentsMargins(0, 4, 0, 4);
    for (SensitiveDetector::Kind kind : SensitiveDetector::allKinds()) {
        // Chips are made and appended in the order of allKinds, which setKind relies on to find a
        // chip by its index.
        auto* chip = new ChoiceChip(chipTitle(kind), kinds_.contains(kind));
        chip->setObjectName("redact-" + SensitiveDetector::toString(kind));
        flow->addWidget(chip);
        chips_.append(chip);
        // clicked fires for the user's presses and not for setChecked, so setKind can correct a
        // chip without calling itself again.
        connect(chip, &QAbstractButton::clicked, this,
                [this, kind](bool on) { setKind(kind, on); });
    }
    redaction->addRow(chipBox);
    redaction->setFooter(SettingsControls::help(
        "Detected items are covered with randomized pixelation that can't be reversed. You "
        "can also redact any time with the eye button in the editor."));
    form->finish();

    serverProblem_->setVisible(!acceptsServer(server_->text()));
    connect(server_, &QLineEdit::textEdited, this, &IntelligenceSettings::serverEdited);
    // Single shot and restarted by each edit, so a burst of typing leads to one check,
    // kCheckDelayMs after the last change.
    checkTimer_.setSingleShot(true);
    checkTimer_.setInterval(kCheckDelayMs);
    connect(&checkTimer_, &QTimer::timeout, this, [this] { checkModel(true); });

    // The state as last checked at once, then the answer of a fresh check.
    showAvailability(environment_.intelligenceAvailable && environment_.intelligenceAvailable());
    // Not announced, since opening the page changes no server.
    checkModel(false);
}

// Updates the set, the stored list and the chip together, so it serves a press and a direct call
// alike.
void IntelligenceSettings::setKind(SensitiveDetector::Kind kind, bool on) {
    if (on)
        kinds_.insert(kind);
    else
        kinds_.remove(kind);
    // Written whole, in the fixed order; an empty list means "no kind", unlike no list.
    QStringList raw;
    for (SensitiveDetector::Kind k : SensitiveDetector::allKinds())
        if (kinds_.contains(k))
            raw << SensitiveDetector::toString(k);
    redactKinds.set(raw, defaults_);
    const int index = int(SensitiveDetector::allKinds().indexOf(kind));
    // After a press the chip already agrees; a direct call needs it set here.
    if (index >= 0 && chips_[index]->isChecked() != on)
        chips_[index]->setChecked(on);
}

void IntelligenceSettings::serverEdited(const QString& text) {
    // Stored as typed (no text: no server), checked once typing pauses.
    if (text.trimmed().isEmpty())
        modelServer.reset(defaults_);
    else
        modelServer.set(text, defaults_);
    // An address that does not parse is still stored; the warning is what tells the user.
    serverProblem_->setVisible(!acceptsServer(text));
    checkTimer_.start();
}

void IntelligenceSettings::checkModel(bool announce) {
    if (!environment_.checkIntelligence)
        return;
    // Numbers the checks so that late answers can be told apart: if check 1 answers after check 2
    // has started, 1 no longer equals check_ and its answer is dropped.
    const int check = ++check_;
    QPointer<IntelligenceSettings> self(this);
    environment_.checkIntelligence().then(this, [self, check, announce](bool available) {
        if (!self || self->check_ != check)
            return;
        self->showAvailability(available);
        // Sent after the controls are updated, so listeners find the page in its new state.
        if (announce)
            Q_EMIT self->modelServerChanged();
    });
}

void IntelligenceSettings::showAvailability(bool available) {
    // A disabled control keeps showing its stored value.
    titles_->setEnabled(available);
    smartNames_->setEnabled(available);
    language_->setEnabled(available);
}
