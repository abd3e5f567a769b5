#pragma once

#include "intelligence/SensitiveDetector.h"
#include "settings/SettingsEnvironment.h"

#include <QList>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <QWidget>

class AccentSwitchStyle;
class ChoiceChip;
class QLabel;
class QLineEdit;
class SettingsPicker;

// The Intelligence page: the local model server's address and what the model does
// (titles, file names, the translation language), enabled while the model can be used;
// then automatic redaction and the kinds of sensitive content redaction covers. The
// switches and the picker are bound to their user defaults; the chosen kinds are the
// page's own copy, read when it is made and written whole on every change.
class IntelligenceSettings : public QWidget {
    Q_OBJECT
public:
    explicit IntelligenceSettings(const SettingsEnvironment& environment,
                                  QWidget* parent = nullptr);

    // The 17 target languages, in the picker's order.
    static const QStringList& languages();
    // A language's name ("Spanish"); the code itself when it names no language.
    static QString languageName(const QString& code);
    // The chip of each kind.
    static QString chipTitle(SensitiveDetector::Kind kind);
    // Whether the server field's text is shown as acceptable: empty (no server) or an
    // address the model service can parse.
    static bool acceptsServer(const QString& text);

    QLineEdit* serverField() const { return server_; }
    QLabel* serverProblem() const { return serverProblem_; }
    AccentSwitchStyle* titlesSwitch() const { return titles_; }
    AccentSwitchStyle* smartNamesSwitch() const { return smartNames_; }
    SettingsPicker* languagePicker() const { return language_; }
    AccentSwitchStyle* autoRedactSwitch() const { return autoRedact_; }
    const QList<ChoiceChip*>& chips() const { return chips_; }
    const QSet<SensitiveDetector::Kind>& kinds() const { return kinds_; }

    // A chip turned on or off: the whole set is written to "redactKinds".
    void setKind(SensitiveDetector::Kind kind, bool on);

    // The wait after the last keystroke in the server field before the model is checked.
    static constexpr int kCheckDelayMs = 400;

Q_SIGNALS:
    // The server's address was changed and checked; the header shows the new state.
    void modelServerChanged();

private:
    void serverEdited(const QString& text);
    void checkModel(bool announce);
    void showAvailability(bool available);

    const SettingsEnvironment& environment_;
    Defaults& defaults_;
    QLineEdit* server_;
    QLabel* serverProblem_;
    AccentSwitchStyle* titles_;
    AccentSwitchStyle* smartNames_;
    SettingsPicker* language_;
    AccentSwitchStyle* autoRedact_;
    QList<ChoiceChip*> chips_;
    QSet<SensitiveDetector::Kind> kinds_;
    QTimer checkTimer_;
    int check_ = 0;
};
