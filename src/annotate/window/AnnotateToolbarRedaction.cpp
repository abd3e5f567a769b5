/*
 * Starts a redaction on the document with the chosen kinds and the detector, then reports the
 * outcome as a HUD message and through runFinished. The set of kinds is what a run uses; the
 * menu's ticks mirror it, and both are changed through setKindChosen(). One flag spans the time
 * from the start of a run to its result and both blocks a second run and selects the label.
 */
#include "annotate/window/AnnotateToolbarRedaction.h"

#include "annotate/document/AnnotateDocument.h"
#include "core/UserError.h"
#include "core/settings/IntelligencePrefs.h"
#include "design/DS.h"
#include "design/HUD.h"
#include "design/Symbols.h"

#include <QMenu>

AnnotateToolbarRedaction::AnnotateToolbarRedaction(AnnotateDocument& doc,
                                                   SensitiveDetector::Detector detector,
                                                   QWidget* parent)
    : QToolButton(parent)
    , doc_(doc)
    , kinds_(SensitiveDetector::enabledKinds(doc.defaults()))
    , detector_(std::move(detector)) {
    setObjectName(QStringLiteral("redactButton"));
    setToolTip(QStringLiteral("Redact emails, phone and card numbers, keys and tokens, IPs, "
                              "faces. Click the arrow to choose."));
    // The arrow is a separate part of the button, so opening the menu does not send clicked and
    // starts no run.
    setPopupMode(QToolButton::MenuButtonPopup);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setFont(DS::systemFont(12, QFont::Medium));
    setFixedHeight(32);
    setAutoRaise(true);

    auto* menu = new QMenu(this);
    for (SensitiveDetector::Kind kind : SensitiveDetector::allKinds()) {
        QAction* toggle = menu->addAction(kindTitle(kind));
        toggle->setCheckable(true);
        // Ticked before the signal is connected, so setting the starting state does not call
        // setKindChosen().
        toggle->setChecked(kinds_.contains(kind));
        // The menu stays usable during a run; a change applies to the next run.
        connect(toggle, &QAction::toggled, this,
                [this, kind](bool on) { setKindChosen(kind, on); });
        // The toggles are stored in the order of allKinds(); setKindChosen() relies on this to
        // find a toggle by its kind's position.
        toggles_ << toggle;
    }
    menu->addSeparator();
    menu->addAction(QStringLiteral("Use as Default"), this,
                    &AnnotateToolbarRedaction::useAsDefault);
    setMenu(menu);
    connect(this, &QToolButton::clicked, this, &AnnotateToolbarRedaction::run);
    updateLabel();
}

QString AnnotateToolbarRedaction::kindTitle(SensitiveDetector::Kind kind) {
    using K = SensitiveDetector::Kind;
    // Without a default branch, compilers can warn when a new kind has no title. The empty string
    // after the switch covers a value outside the enumeration.
    switch (kind) {
    case K::email:
        return QStringLiteral("Email addresses");
    case K::phone:
        return QStringLiteral("Phone numbers");
    case K::card:
        return QStringLiteral("Card numbers");
    case K::secret:
        return QStringLiteral("API keys, tokens, passwords");
    case K::ip:
        return QStringLiteral("IP addresses");
    case K::face:
        return QStringLiteral("Faces");
    }
    return {};
}

// Called both by a menu tick and directly. A direct call has to move the tick too, which sends
// toggled and enters this method again. For example, removing the ticked face kind unticks its
// item; the inner call finds nothing to remove and a tick that already matches, so it goes no
// further.
void AnnotateToolbarRedaction::setKindChosen(SensitiveDetector::Kind kind, bool chosen) {
    if (chosen)
        kinds_.insert(kind);
    else
        kinds_.remove(kind);
    const qsizetype i = SensitiveDetector::allKinds().indexOf(kind);
    // value() gives null past the end of the list, so a kind without a toggle changes the set
    // alone.
    if (i >= 0 && toggles_.value(i) && toggles_[i]->isChecked() != chosen)
        toggles_[i]->setChecked(chosen);
    updateLabel();
}

void AnnotateToolbarRedaction::useAsDefault() {
    QStringList raw;
    // Goes through allKinds() because a QSet has no fixed order; the same choice thus gives the
    // same list. With nothing chosen, an empty list is written.
    for (SensitiveDetector::Kind kind : SensitiveDetector::allKinds())
        if (kinds_.contains(kind))
            raw << SensitiveDetector::toString(kind);
    IntelligencePrefs::redactKinds.set(raw, doc_.defaults());
}

// The label depends only on the running flag, so this must follow each change of that flag.
void AnnotateToolbarRedaction::updateLabel() {
    setText(redacting_ ? QStringLiteral("Redacting") : QStringLiteral("Redact"));
    setIcon(Symbols::icon(redacting_ ? QStringLiteral("hourglass") : QStringLiteral("eye.slash"),
                          DS::Graphite::g200));
}

void AnnotateToolbarRedaction::run() {
    // A click during a run is dropped without a message and without runFinished.
    if (redacting_)
        return;
    if (kinds_.isEmpty()) {
        // Nothing was looked for, so "nothing found" would be untrue.
        HUD::show(QStringLiteral("No kinds selected"),
                  QStringLiteral("Choose what to redact with the arrow."),
                  QStringLiteral("eye.slash"), 1.6);
        // -1 keeps this apart from 0, which means a search was made and found nothing.
        Q_EMIT runFinished(-1);
        return;
    }
    redacting_ = true;
    updateLabel();
    // Giving this button as context makes the continuation run in its thread, where widgets may be
    // used. It takes the future rather than the findings, so that it is also called after a
    // failure and can deal with the exception itself.
    doc_.autoRedact(kinds_, detector_)
        .then(this, [this](QFuture<QList<SensitiveDetector::Finding>> done) {
            // Cleared before the result is read, so a failed run does not leave the button
            // blocked, and a receiver of runFinished can start the next run.
            redacting_ = false;
            updateLabel();
            QList<SensitiveDetector::Finding> findings;
            try {
                // result() throws again whatever exception ended the run. A UserError carries text
                // for the user.
                findings = done.result();
            } catch (const UserError& error) {
                HUD::show(QStringLiteral("Couldn't redact"), error.message(),
                          QStringLiteral("exclamationmark.triangle.fill"), 2.5);
                Q_EMIT runFinished(-1);
                return;
            } catch (...) {
                // Other exceptions have no text meant for the user, so only the title is shown.
                HUD::show(QStringLiteral("Couldn't redact"),
                          QStringLiteral("exclamationmark.triangle.fill"), 2.5);
                Q_EMIT runFinished(-1);
                return;
            }
            if (findings.isEmpty())
                HUD::show(QStringLiteral("Nothing sensitive found"),
                          QStringLiteral("checkmark.shield"), 1.6);
            else
                HUD::show("Redacted " + SensitiveDetector::summary(findings),
                          QStringLiteral("eye.slash.fill"), 2.5);
            // Sent after the message and after the flag is cleared, so receivers see the finished
            // state.
            Q_EMIT runFinished(int(findings.size()));
        });
}
