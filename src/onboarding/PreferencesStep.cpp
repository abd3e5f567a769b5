/*
 * Fills one card with five switch rows, each bound to a stored setting or to the login entry. The
 * constructor makes each switch and hands it to row(), which builds the line around it and appends
 * it to both the card's layout and the list of switches, so the order of the calls is the order on
 * screen and in the list. The titles row is special: showTitlesAvailability sets its detail and
 * enabled state once during construction and again when an asynchronous check answers.
 */
#include "onboarding/PreferencesStep.h"

#include "core/settings/CapturePrefs.h"
#include "core/settings/IntelligencePrefs.h"
#include "design/DS.h"
#include "design/controls/AccentSwitchStyle.h"
#include "design/controls/ControlPainting.h"
#include "onboarding/OnboardingText.h"
#include "onboarding/StepCard.h"
#include "settings/SettingsBindings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// One switch row; all but the last have a hairline along the bottom, the card's full width.
class SwitchRow : public QWidget {
public:
    SwitchRow(bool separator, QWidget* parent)
        : QWidget(parent)
        , separator_(separator) {}

protected:
    void paintEvent(QPaintEvent*) override {
        if (!separator_)
            return;
        QPainter p(this);
        // The last point of the row's height: in a row 46 high the line covers y from 45 to 46.
        p.fillRect(QRectF(0, height() - 1, width(), 1), ControlPainting::white(0.05));
    }

private:
    bool separator_;
};

} // namespace

using OnboardingText::label;

// The environment is copied because intelligenceStatus may be called again when the check answers,
// after the constructor's argument is gone. The defaults pointer is dereferenced without a test,
// so it must be set.
PreferencesStep::PreferencesStep(const Environment& environment, QWidget* parent)
    : QWidget(parent)
    , environment_(environment)
    , card_(new StepCard(0.04, 0.06, this))
    , rows_(new QVBoxLayout(card_)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(14);
    layout->addWidget(OnboardingText::heading(QStringLiteral("Make it yours"), this));
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(0);
    layout->addWidget(card_);
    layout->addStretch(1);

    using SettingsBindings::toggle;
    Defaults& defaults = *environment.defaults;
    row(QStringLiteral("Show the Quick Access thumbnail"),
        QStringLiteral("Copy, save, annotate, or drag from the corner"),
        toggle({}, CapturePrefs::afterCaptureShowOverlay, defaults), false);
    row(QStringLiteral("Copy every capture to the clipboard"), std::nullopt,
        toggle({}, CapturePrefs::afterCaptureCopy, defaults), false);
    row(QStringLiteral("Play the shutter sound"), std::nullopt,
        toggle({}, CapturePrefs::playSound, defaults), false);

    // Titles need the on-device model; without it the switch keeps the stored value and
    // the row says why. The state last known shows at once, a fresh check's answer after.
    titles_ = toggle({}, IntelligencePrefs::autoTitles, defaults);
    // An empty string, not nullopt: the row then still gets a detail label and the taller height,
    // and showTitlesAvailability has a label to write to.
    titlesDetailLabel_ =
        row(QStringLiteral("Title captures on-device for search"), QString(), titles_, false);
    // Needs both titles_ and titlesDetailLabel_, so it cannot move above the row. Without a
    // function to ask, the model counts as unavailable.
    showTitlesAvailability(environment.intelligenceAvailable &&
                           environment.intelligenceAvailable());
    if (environment.checkIntelligence) {
        QPointer<PreferencesStep> self(this);
        // The context argument runs the continuation in this widget's thread, where labels may be
        // changed. The guarded pointer becomes null when the page is deleted, so a late answer is
        // dropped.
        environment.checkIntelligence().then(this, [self](bool available) {
            if (self)
                self->showTitlesAvailability(available);
        });
    }

    row(QStringLiteral("Launch at login"), std::nullopt,
        SettingsBindings::launchAtLogin({}, environment.autostart), true);
}

void PreferencesStep::showTitlesAvailability(bool available) {
    // When the model is unavailable the status function supplies the reason; if there is none, the
    // detail is left empty.
    titlesDetail_ = available ? QStringLiteral("Made by the model on this computer, never "
                                               "leaves it")
                    : environment_.intelligenceStatus ? environment_.intelligenceStatus()
                                                      : QString();
    titlesDetailLabel_->setText(titlesDetail_);
    titles_->setEnabled(available);
}

// Takes over the switch by making it a child of the new row. The title doubles as the switch's
// accessible name, since the visible title is a separate label.
QLabel* PreferencesStep::row(const QString& title, const std::optional<QString>& detail,
                             AccentSwitchStyle* toggle, bool last) {
    auto* row = new SwitchRow(!last, card_);
    // Tests whether a detail was given, not whether it has text, so an empty one also makes a row
    // of 56.
    row->setFixedHeight(detail ? 56 : 46);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(16, 0, 16, 0);
    line->setSpacing(8);
    auto* text = new QVBoxLayout();
    text->setSpacing(2);
    text->addStretch(1);
    text->addWidget(label(title, DS::systemFont(13, QFont::Medium), Qt::white, row));
    QLabel* d = nullptr;
    if (detail) {
        d = label(*detail, DS::systemFont(11), DS::Graphite::g300, row);
        d->setObjectName(QStringLiteral("detail"));
        text->addWidget(d);
    }
    text->addStretch(1);
    line->addLayout(text, 1);
    toggle->setParent(row);
    toggle->setAccessibleName(title);
    toggle->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    line->addWidget(toggle, 0, Qt::AlignVCenter);
    rows_->addWidget(row);
    switches_ << toggle;
    return d;
}
