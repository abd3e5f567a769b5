/*
 * Builds the inspector's standard controls and ties them to the project held by the model. Data
 * runs in a circle: a user's change goes through change(), which hands the model an edited copy,
 * and settingsChanged then makes follow() show the stored value in every bound control. The
 * controls therefore hold no project state of their own. Connections end with the control or the
 * model, so neither has to be unbound by hand.
 */
#include "studio/window/InspectorRows.h"

#include "design/DS.h"
#include "design/controls/AccentSwitchStyle.h"
#include "design/controls/PillSegmented.h"
#include "design/controls/SectionLabel.h"
#include "design/controls/TextLabel.h"
#include "studio/window/StudioModel.h"

#include <QLabel>
#include <QVBoxLayout>
#include <utility>

namespace InspectorRows {

// The frame takes over `content` by becoming its parent, so deleting the section deletes it too.
// The object name carries the title, which lets a section be found by it.
QWidget* section(const QString& title, QWidget* content, QWidget* parent) {
    auto* frame = new QWidget(parent);
    frame->setObjectName(QStringLiteral("section:") + title);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(new SectionLabel(title, frame), 0, Qt::AlignLeft);
    content->setParent(frame);
    column->addWidget(content);
    return frame;
}

LabeledSlider* slider(const QString& label, double minimum, double maximum, bool percent,
                      QWidget* parent) {
    return new LabeledSlider(label, minimum, maximum, percent, parent);
}

// The text is made later, at each change of value, so the format is copied into the function
// instead of keeping the caller's pointer. The format "%.0f%%" with scale 100 shows 0.35 as 35%.
LabeledSlider* sliderD(const QString& label, double minimum, double maximum, const char* format,
                       double scale, QWidget* parent) {
    const QByteArray pattern(format);
    return new LabeledSlider(label, minimum, maximum,
                             LabeledSlider::Format([pattern, scale](double value) {
                                 return LabeledSlider::formatted(pattern.constData(), value, scale);
                             }),
                             parent);
}

QLabel* explanation(const QString& text, QWidget* parent) {
    QLabel* label = TextLabel::make(text, DS::systemFont(10.5), DS::Graphite::g300, parent);
    label->setWordWrap(true);
    return label;
}

AccentSwitchStyle* toggle(const QString& label, QWidget* parent) {
    auto* toggle = new AccentSwitchStyle(label, false, parent);
    toggle->setFont(DS::systemFont(12.5, QFont::Medium));
    toggle->setAccessibleName(label);
    return toggle;
}

// Wraps the two member functions for bind(), so a simple field needs no functions written for it.
// The switch is made without a parent: the caller must put it into a layout or give it one.
AccentSwitchStyle* toggle(StudioModel& model, const QString& label, const QString& toolTip,
                          bool (StudioSettings::*read)() const,
                          void (StudioSettings::*write)(bool)) {
    AccentSwitchStyle* made = toggle(label);
    if (!toolTip.isEmpty())
        made->setToolTip(toolTip);
    bind(
        made, model, [read](const StudioSettings& s) { return (s.*read)(); },
        [write](StudioSettings& s, bool on) { (s.*write)(on); });
    return made;
}

PillSegmented* picker(const QList<QPair<QVariant, QString>>& options, QWidget* parent) {
    // The empty QVariant stands for no selection; the first value comes from bind() or follow().
    auto* picker = new PillSegmented(options, QVariant(), 28, parent);
    // As wide as the column, never wider: titles give up their padding in a narrow one.
    picker->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    return picker;
}

// The callback gets a private copy, so the model sees one finished project even when several
// fields are changed.
void change(StudioModel& model, const std::function<void(StudioSettings&)>& change) {
    StudioSettings copy = model.settings();
    change(copy);
    model.setSettings(copy);
}

// Showing a value never writes it back: each control's write signal (a slider's valueChanged,
// a picker's selectionChanged, a switch's clicked) comes from the user only.
void follow(QObject* control, StudioModel& model, const std::function<void()>& show) {
    // Shown once by hand, since the signal reports only later changes. The control is the
    // connection's context, so `show` is not called after the control is destroyed and may capture
    // its pointer.
    show();
    QObject::connect(&model, &StudioModel::settingsChanged, control, show);
}

// `read` and `write` are copied into the connections and outlive this call; they must not hold
// references to the caller's locals. The model is captured by reference and is the write
// connection's context, so no write reaches a destroyed model.
void bind(LabeledSlider* slider, StudioModel& model, Read<double> read, Write<double> write) {
    follow(slider, model, [slider, &model, read] { slider->setValue(read(model.settings())); });
    QObject::connect(slider, &LabeledSlider::valueChanged, &model, [&model, write](double value) {
        change(model, [&](StudioSettings& s) { write(s, value); });
    });
}

void bind(AccentSwitchStyle* toggle, StudioModel& model, Read<bool> read, Write<bool> write) {
    follow(toggle, model, [toggle, &model, read] { toggle->setChecked(read(model.settings())); });
    QObject::connect(toggle, &AccentSwitchStyle::clicked, &model, [&model, write](bool on) {
        change(model, [&](StudioSettings& s) { write(s, on); });
    });
}

// The value passes through untouched, so `read` must return the same type of QVariant as the
// options hold for the selection to match.
void bind(PillSegmented* picker, StudioModel& model, Read<QVariant> read, Write<QVariant> write) {
    follow(picker, model, [picker, &model, read] { picker->setSelection(read(model.settings())); });
    QObject::connect(picker, &PillSegmented::selectionChanged, &model,
                     [&model, write](const QVariant& value) {
                         change(model, [&](StudioSettings& s) { write(s, value); });
                     });
}

} // namespace InspectorRows
