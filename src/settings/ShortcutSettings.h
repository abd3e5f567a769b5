#pragma once

#include "core/AppAction.h"
#include "settings/SettingsEnvironment.h"

#include <QHash>
#include <QTimer>
#include <QWidget>
#include <utility>

class HotKeyCenter;
class QAbstractButton;
class QLabel;
class ShortcutRecorder;
class ShortcutStore;

// The Shortcuts page: a card about the desktop's own screenshot keys (Print, Shift+Print,
// Alt+Print) with the offer to use those of them that are free here, one recorder field per
// action with a warning where the key cannot work (the desktop keeps it for its screenshots,
// another program holds it, or a key asked for was kept by another program), and Restore
// Defaults. Everything lives in the shortcut store; the page reads
// it and calls its operations. The desktop's keys are read again when the page appears and
// whenever the application becomes active.
class ShortcutSettings : public QWidget {
    Q_OBJECT
public:
    enum class CardState { classicKeysTaken, usesClassicKeys, free };
    enum class Warning { none, systemReserved, conflict, refused };

    ShortcutSettings(ShortcutStore& store, HotKeyCenter& hotKeys,
                     const SettingsEnvironment& environment, QWidget* parent = nullptr);

    CardState cardState() const { return cardState_; }
    QString cardTitle() const;
    QString cardDetail() const;
    // The card's buttons that are shown now, by their text.
    QStringList cardButtons() const;
    Warning warning(AppAction action) const;
    QString warningText(AppAction action) const;
    ShortcutRecorder* recorder(AppAction action) const { return recorders_.value(action); }
    QAbstractButton* restoreButton() const { return restore_; }
    QAbstractButton* useClassicButton() const { return useClassic_; }

    void restoreDefaults();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void refresh();
    void reportFields();
    void reserveCardHeight();
    void setShown(QWidget* button, bool shown);
    static std::pair<QString, QString> cardTexts(CardState state, const QString& taken);

    ShortcutStore& store_;
    const SettingsEnvironment& environment_;
    Defaults& defaults_;
    CardState cardState_ = CardState::free;
    QWidget* cardIcon_;
    QLabel* cardTitle_;
    QLabel* cardDetail_;
    QAbstractButton* openKeyboard_;
    QAbstractButton* useClassic_;
    QAbstractButton* restore_;
    QHash<AppAction, ShortcutRecorder*> recorders_;
    QHash<AppAction, QLabel*> warnings_;
    QString reportedWarnings_;
    QString reportedCard_;
    QTimer reportTimer_;
};
