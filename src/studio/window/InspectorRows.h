#pragma once

#include "background/LabeledSlider.h"
#include "studio/model/StudioSettings.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <functional>

class AccentSwitchStyle;
class PillSegmented;
class QLabel;
class QWidget;
class StudioModel;

// The rows every inspector section is made of, and the bindings that tie a control to one
// field of the open project.
//
// Binding rule: a bound control shows `read(model.settings())` and follows every later change
// of the project in place (showing a value never writes it back); each user change writes a copy of
// the project with `write` applied through StudioModel::setSettings, which ignores an equal
// project. Widgets are never rebuilt for a change of value, so a slider keeps its drag while the
// playhead moves.
namespace InspectorRows {

// A section: its title as a SectionLabel, then `content`, 10 points apart.
QWidget* section(const QString& title, QWidget* content, QWidget* parent = nullptr);

// A slider row whose value text is the value truncated toward zero, or × 100 with "%".
LabeledSlider* slider(const QString& label, double minimum, double maximum, bool percent,
                      QWidget* parent = nullptr);
// A slider row whose value text is `format` (a C-style format with one floating-point
// conversion) applied to value × scale, in the C locale.
LabeledSlider* sliderD(const QString& label, double minimum, double maximum, const char* format,
                       double scale, QWidget* parent = nullptr);

// An explanation under a control: 10.5-point grey text, wrapped onto as many lines as it
// needs.
QLabel* explanation(const QString& text, QWidget* parent = nullptr);

// A switch of the inspector: its label in the 12.5-point medium system font.
AccentSwitchStyle* toggle(const QString& label, QWidget* parent = nullptr);
// A switch of the inspector bound to one Bool field of the project (see bind), with an
// optional tooltip.
AccentSwitchStyle* toggle(StudioModel& model, const QString& label, const QString& toolTip,
                          bool (StudioSettings::*read)() const,
                          void (StudioSettings::*write)(bool));
// A segmented picker of the inspector, 28 points high, with nothing selected yet.
PillSegmented* picker(const QList<QPair<QVariant, QString>>& options, QWidget* parent = nullptr);

// Readers and writers of one project field.
template <typename T> using Read = std::function<T(const StudioSettings&)>;
template <typename T> using Write = std::function<void(StudioSettings&, T)>;

// Writes a copy of the model's project with `change` applied.
void change(StudioModel& model, const std::function<void(StudioSettings&)>& change);

// Calls `show` now and after every change of the model's project, while `control` lives.
// `show` only shows: it must not write the project back.
void follow(QObject* control, StudioModel& model, const std::function<void()>& show);

void bind(LabeledSlider* slider, StudioModel& model, Read<double> read, Write<double> write);
void bind(AccentSwitchStyle* toggle, StudioModel& model, Read<bool> read, Write<bool> write);
// A picker's options carry the values `read` returns and `write` takes.
void bind(PillSegmented* picker, StudioModel& model, Read<QVariant> read, Write<QVariant> write);

} // namespace InspectorRows
