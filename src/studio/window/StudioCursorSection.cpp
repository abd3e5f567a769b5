/*
 * Lays out the cursor settings as one column and ties each control to its setting in the shared
 * StudioModel through InspectorRows. After construction the controls need no code here: edits go
 * to the model and changes return through the bindings. The exception is the warning label, whose
 * visibility depends on the recording's track as well as on a setting. showsWarning() works that
 * out, once at the end of the constructor and again on settingsChanged.
 */
#include "studio/window/StudioCursorSection.h"

#include "background/LabeledSlider.h"
#include "design/DS.h"
#include "design/controls/AccentSwitchStyle.h"
#include "design/controls/PillSegmented.h"
#include "design/controls/TextLabel.h"
#include "studio/window/InspectorRows.h"
#include "studio/window/StudioModel.h"

#include <QLabel>
#include <QVBoxLayout>

StudioCursorSection::StudioCursorSection(StudioModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(model) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    drawCursor_ =
        InspectorRows::toggle(model_, QStringLiteral("Draw cursor"), QString(),
                              &StudioSettings::drawCursor, &StudioSettings::setDrawCursor);
    column->addWidget(drawCursor_);

    warning_ =
        TextLabel::make(QStringLiteral("This recording already shows the system cursor. "
                                       "Record with Studio on for a clean, smoothed cursor."),
                        DS::systemFont(10.5), DS::warning, this);
    warning_->setWordWrap(true);
    column->addWidget(warning_);

    QList<PillSegmented::Option> styles;
    // The value of an option is the string from toString(), the same form that the binding's
    // getter returns below, so that the picker can find the current style among them.
    for (const auto& [style, title] :
         {std::pair{StudioCursorStyle::arrow, QStringLiteral("Arrow")},
          std::pair{StudioCursorStyle::dot, QStringLiteral("Dot")},
          std::pair{StudioCursorStyle::hidden, QStringLiteral("Hidden")}})
        styles.append({toString(style), title});
    style_ = InspectorRows::picker(styles);
    InspectorRows::bind(
        style_, model_, [](const StudioSettings& s) { return QVariant(toString(s.cursorStyle())); },
        [](StudioSettings& s, const QVariant& value) {
            // A string that names no style is ignored and the setting keeps its value.
            if (const auto style = studioCursorStyleFromString(value.toString()))
                s.setCursorStyle(*style);
        });
    column->addWidget(style_);

    // The size is a factor and is displayed unscaled: 1.5 reads "1.5×". Smoothing below is a
    // fraction from 0 to 1 displayed times 100, so 0.25 reads "25%".
    size_ = InspectorRows::sliderD(QStringLiteral("Size"), 0.8, 3.0, "%.1f×", 1);
    InspectorRows::bind(
        size_, model_, [](const StudioSettings& s) { return s.cursorSize(); },
        [](StudioSettings& s, double v) { s.setCursorSize(v); });
    column->addWidget(size_);
    smoothing_ = InspectorRows::sliderD(QStringLiteral("Smoothing"), 0, 1, "%.0f%%", 100);
    InspectorRows::bind(
        smoothing_, model_, [](const StudioSettings& s) { return s.smoothing(); },
        [](StudioSettings& s, double v) { s.setSmoothing(v); });
    column->addWidget(smoothing_);

    clickEffect_ =
        InspectorRows::toggle(model_, QStringLiteral("Click effect"), QString(),
                              &StudioSettings::clickEffect, &StudioSettings::setClickEffect);
    hideIdle_ =
        InspectorRows::toggle(model_, QStringLiteral("Hide when idle"),
                              QStringLiteral("Fade the cursor out when it rests for 2 seconds"),
                              &StudioSettings::hideIdleCursor, &StudioSettings::setHideIdleCursor);
    // The click sounds are part of the movie's audio: switching them builds the movie again.
    clickSound_ =
        InspectorRows::toggle(model_, QStringLiteral("Click sounds"), QString(),
                              &StudioSettings::clickSound, &StudioSettings::setClickSound);
    column->addWidget(clickEffect_);
    column->addWidget(hideIdle_);
    column->addWidget(clickSound_);

    // One lambda serves the signal and the first call, since settingsChanged reports later changes
    // and not the state at opening. It may capture this because the connection's context object is
    // the section itself.
    const auto showWarning = [this] { warning_->setVisible(showsWarning(model_)); };
    connect(&model_, &StudioModel::settingsChanged, this, showWarning);
    showWarning();
}

// Three conditions must hold: there is a track, it says the cursor was not hidden in the
// recording, and the Studio draws its own, so that two cursors would be seen. The track is tested
// first because the next condition reads through it. A recording without a track gives false, and
// switching "Draw cursor" off removes the warning.
bool StudioCursorSection::showsWarning(const StudioModel& model) {
    return model.track() && !model.track()->cursorHidden && model.settings().drawCursor();
}
