/*
 * Shows the shortcut of one action as key caps sized exactly to their content. Each change in the
 * store leads to rebuild(), which throws the old children away and makes new ones from what the
 * store holds now, keeping the texts and the accessible name in step.
 */
#include "onboarding/ShortcutCaps.h"

#include "design/DS.h"
#include "design/controls/KeyCap.h"
#include "hotkeys/ShortcutStore.h"
#include "onboarding/OnboardingText.h"

#include <QHBoxLayout>
#include <QLabel>

// The store may be null: nothing is connected then and the row reads "Not set".
ShortcutCaps::ShortcutCaps(AppAction action, bool small, ShortcutStore* store, QWidget* parent)
    : QWidget(parent)
    , action_(action)
    , small_(small)
    , store_(store)
    , layout_(new QHBoxLayout(this)) {
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(4);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (store_)
        connect(store_, &ShortcutStore::changed, this, [this] { rebuild(); });
    rebuild();
}

// Modifier names "Ctrl+Alt" and a key named "1" give three texts: Ctrl, Alt, 1. Skipping empty
// parts avoids a blank cap when there is no modifier.
QStringList ShortcutCaps::caps(const Shortcut& shortcut, KeyboardLayout* layout) {
    QStringList texts = shortcut.modifierNames().split('+', Qt::SkipEmptyParts);
    texts << Shortcut::name(shortcut.keyCode, layout);
    return texts;
}

void ShortcutCaps::rebuild() {
    // A layout item does not own its widget, so both are deleted.
    while (QLayoutItem* item = layout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const std::optional<Shortcut> shortcut =
        store_ ? store_->shortcut(action_) : std::optional<Shortcut>();
    // A child made while this row is on screen stays hidden until shown, and the layout
    // leaves hidden children out of its size: shown at once, they count in the size below.
    const auto add = [this](QWidget* child) {
        layout_->addWidget(child);
        child->show();
    };
    if (!shortcut) {
        shown_.clear();
        add(OnboardingText::label(QStringLiteral("Not set"), DS::systemFont(11), DS::Graphite::g400,
                                  this));
        setAccessibleName(QStringLiteral("Not set"));
    } else {
        shown_ = caps(*shortcut, store_->layout());
        for (const QString& text : shown_) {
            auto* cap = new KeyCap(text, this);
            cap->setScale(small_ ? 0.88 : 1);
            add(cap);
        }
        setAccessibleName(QStringLiteral("Shortcut ") + shortcut->displayName(store_->layout()));
    }
    setFixedSize(layout_->sizeHint());
}
