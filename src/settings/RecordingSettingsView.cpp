/*
 * Builds the Recording page and keeps its changing parts current. The constructor lays out the
 * sections and binds each control to its setting, then fills the device pickers and the keystroke
 * row from what RecordingInputs already knows and asks for newer results. Later signals lead back
 * to the same show methods, which redraw from the current state. The shortcut store and the inputs
 * may both be absent; the page then shows its plain texts. Environment and defaults are held by
 * reference and must outlive the page.
 */
#include "settings/RecordingSettingsView.h"

#include "background/ColorWell.h"
#include "core/AppPaths.h"
#include "core/settings/RecordingPrefs.h"
#include "design/DS.h"
#include "design/Symbols.h"
#include "design/controls/AccentSwitchStyle.h"
#include "hotkeys/ShortcutStore.h"
#include "recording/core/RecordingOptions.h"
#include "settings/GeneralSettings.h"
#include "settings/RecordingInputs.h"
#include "settings/SettingsBindings.h"
#include "settings/SettingsForm.h"
#include "util/ColorHelpers.h"
#include "util/SystemColors.h"

#include <QColorDialog>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>
#include <cmath>

namespace {
using namespace SettingsBindings;

// The raw value with its first letter in upper case ("roundedRect" aside, which has its own).
QString capitalized(const QString& raw) {
    // Only the first letter changes: "topLeft" would give "TopLeft", not two words.
    return raw.isEmpty() ? raw : raw.left(1).toUpper() + raw.mid(1);
}

// One choice per case of the enumeration, titled by its capitalised raw value.
template <typename E> QList<Choice> caseChoices() {
    QList<Choice> choices;
    // The title is for display and the raw value is what gets stored, so changing how titles are
    // made leaves saved settings valid. Rows follow the order of AllCases.
    for (E value : AllCases<E>::value)
        choices.append({capitalized(toString(value)), toString(value)});
    return choices;
}

// A slider over [low, high] points in tenths, showing the stored size clamped to the range;
// only the user's moves are stored.
QSlider* sizeSlider(const Setting<double>& setting, Defaults& defaults, double low, double high) {
    constexpr int scale = RecordingSettingsView::kSliderScale;
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setObjectName(setting.key());
    // QSlider holds only whole numbers, so sizes are multiplied by 10: a range of 24 to 90 points
    // becomes positions 240 to 900.
    slider->setRange(int(low * scale), int(high * scale));
    slider->setMinimumWidth(220);
    const double stored = setting.value(defaults);
    // A value that is not finite must be replaced before clamping, because NaN passes through
    // std::clamp and has no meaningful rounding. With a range of 24 to 90, a stored 33.37 shows at
    // position 334 and a stored 200 at 900, while infinity shows the fallback instead of the upper
    // end.
    slider->setValue(int(std::lround(
        std::clamp(std::isfinite(stored) ? stored : setting.fallback(), low, high) * scale)));
    // Connected after setValue, so showing a clamped or rounded size does not write it back. The
    // setting is captured by value because the slider outlives this call; the defaults are
    // captured by reference and must outlive the slider.
    QObject::connect(slider, &QSlider::valueChanged, slider, [setting, &defaults](int value) {
        // The conversion to double keeps the tenths: position 334 is stored as 33.4, where
        // whole-number division would give 33.
        setting.set(double(value) / scale, defaults);
    });
    return slider;
}

// A text field that stores exactly what is typed, on every keystroke.
QLineEdit* scriptField(const Setting<QString>& setting, Defaults& defaults) {
    auto* field = new QLineEdit(setting.value(defaults));
    field->setObjectName(setting.key());
    field->setPlaceholderText("Script name");
    field->setFont(DS::systemFont(13));
    field->setMinimumWidth(200);
    // textEdited comes only from the user's editing, so text set by code would not be stored.
    QObject::connect(field, &QLineEdit::textEdited, field,
                     [setting, &defaults](const QString& text) { setting.set(text, defaults); });
    return field;
}

// Fills a device picker: "System default" (stored as empty text), then every device by
// name, its id stored; the stored id selects its row, an unknown one none.
void fillDevices(SettingsPicker* picker, const Setting<QString>& setting, const Defaults& defaults,
                 const QList<MediaDeviceInfo>& list) {
    // Refilling moves the current row, which is harmless to the stored choice because devicePicker
    // listens only to activated, a signal for the user's own selections.
    picker->clear();
    picker->addItem("System default", QString());
    for (const MediaDeviceInfo& device : list)
        picker->addItem(device.name, device.id);
    // findData gives -1 for an id that is not in the list, and that index clears the selection.
    // The stored id stays untouched, so a device that was unplugged is selected again once a later
    // list contains it.
    picker->setCurrentIndex(picker->findData(setting.value(defaults)));
}

SettingsPicker* devicePicker(const Setting<QString>& setting, Defaults& defaults) {
    auto* picker = new SettingsPicker();
    picker->setObjectName(setting.key());
    picker->setMaximumWidth(320);
    // Rows are filled again as lists arrive; only the user's choice is stored.
    QObject::connect(picker, &SettingsPicker::activated, picker,
                     [picker, setting, &defaults](int index) {
                         // A negative index has no row; storing its empty data would turn the
                         // choice into "System default".
                         if (index >= 0)
                             setting.set(picker->itemData(index).toString(), defaults);
                     });
    // No devices are known here, so a stored device id selects nothing until showDevices fills the
    // picker.
    fillDevices(picker, setting, defaults, {});
    return picker;
}

// The folder whose programs run when a recording starts or stops.
QString scriptFolder() {
    // A sibling of the settings file: for /a/b/settings.conf the folder is /a/b/shortcuts.
    return QFileInfo(AppPaths::settingsFile()).path() + "/shortcuts";
}

} // namespace

QString RecordingSettingsView::countdownLabel(qint64 seconds) {
    return seconds == 0 ? QString("Countdown: off")
                        : "Countdown: " + QString::number(seconds) + " seconds";
}

QString RecordingSettingsView::videoFooter(const QString& hotKey) {
    const QString start = hotKey.isEmpty() ? QString("Start from the tray menu.")
                                           : "Start from the tray menu or " + hotKey + ".";
    // The tray shows a stop symbol while recording (the time is only in its tool tip): a
    // click stops, its menu pauses, resumes and discards.
    return start + " Click the stop symbol in the tray to stop; right-click it to pause, "
                   "resume or discard.";
}

// The order matters in three places: controls get their stored value before their change signal is
// connected, labels exist before the show methods write to them, and the inputs' signals are
// connected before new reads are requested. The environment's defaults must not be null, as they
// are dereferenced at once.
RecordingSettingsView::RecordingSettingsView(const SettingsEnvironment& environment,
                                             QWidget* parent)
    : QWidget(parent)
    , environment_(environment)
    , defaults_(*environment.defaults) {
    setObjectName("page-recording");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* form = new SettingsForm(this);
    outer->addWidget(form);

    SettingsSection* video = form->addSection("Video");
    video->addRow("Format", picker(RecordingPrefs::codec, defaults_,
                                   {{"H.264 (most compatible)", toString(VideoCodec::h264)},
                                    {"HEVC (smaller files)", toString(VideoCodec::hevc)}}));
    video->addRow("Frame rate", picker(RecordingPrefs::fps, defaults_,
                                       {{"24 fps", 24}, {"30 fps", 30}, {"60 fps", 60}}));
    video->addRow(toggle("Record at Retina resolution", RecordingPrefs::retina, defaults_));
    auto* countdownBox = new QWidget();
    auto* countdownLayout = new QHBoxLayout(countdownBox);
    countdownLayout->setContentsMargins(0, 0, 0, 0);
    // An edited file may hold any number: it shows within the stepper's range and is
    // written only when the user steps.
    const qint64 seconds = std::clamp<qint64>(RecordingPrefs::countdown.value(defaults_), 0, 10);
    countdownText_ = SettingsControls::label(countdownLabel(seconds));
    countdown_ = new QSpinBox();
    countdown_->setObjectName(RecordingPrefs::countdown.key());
    countdown_->setRange(0, 10);
    // The clamp above comes before this narrowing cast, so a huge stored number such as 5000000000
    // shows as 10 instead of wrapping.
    countdown_->setValue(int(seconds));
    countdown_->setFont(DS::systemFont(13));
    countdownLayout->addWidget(countdownText_);
    countdownLayout->addStretch(1);
    countdownLayout->addWidget(countdown_);
    video->addRow(countdownBox);
    // Connected after setValue: a stored 25 shows as 10 but stays 25 until the user steps, for
    // example down to 9, which is then written.
    connect(countdown_, &QSpinBox::valueChanged, this, [this](int value) {
        RecordingPrefs::countdown.set(value, defaults_);
        countdownText_->setText(countdownLabel(value));
    });
    // Created empty because showVideoFooter supplies the text, both now and whenever the shortcuts
    // change.
    videoFooter_ = SettingsControls::help({});
    video->setFooter(videoFooter_);
    showVideoFooter();
    if (environment_.shortcuts)
        connect(environment_.shortcuts, &ShortcutStore::changed, this,
                &RecordingSettingsView::showVideoFooter);

    SettingsSection* devices = form->addSection("Audio and camera");
    microphone_ = devicePicker(RecordingPrefs::microphoneID, defaults_);
    devices->addRow("Microphone", microphone_);
    camera_ = devicePicker(RecordingPrefs::cameraID, defaults_);
    devices->addRow("Camera", camera_);
    devices->addRow("Camera size",
                    picker(RecordingPrefs::cameraSize, defaults_, caseChoices<CameraSize>()));
    // Titles are written out because the raw value "roundedRect" would be shown as "RoundedRect"
    // by caseChoices.
    devices->addRow("Camera shape", picker(RecordingPrefs::cameraShape, defaults_,
                                           {{"Circle", toString(CameraShape::circle)},
                                            {"Rounded", toString(CameraShape::roundedRect)}}));

    SettingsSection* clicks = form->addSection("Click highlights");
    colorWell_ = new ColorWell();
    colorWell_->setObjectName(RecordingPrefs::clickColor.key());
    // A colour text that is no colour shows as system red and stays stored as it is.
    colorWell_->setColor(ColorHelpers::fromHex(RecordingPrefs::clickColor.value(defaults_))
                             .value_or(SystemColors::color(SystemColor::red)));
    connect(colorWell_, &QAbstractButton::clicked, this, &RecordingSettingsView::chooseColor);
    clicks->addRow("Color", colorWell_);
    clickSize_ = sizeSlider(RecordingPrefs::clickSize, defaults_, 24, 90);
    clicks->addRow("Size", clickSize_);
    clicks->addRow("Style",
                   picker(RecordingPrefs::clickStyle, defaults_, caseChoices<ClickStyle>()));

    SettingsSection* keys = form->addSection("Keystrokes");
    keys->addRow("Show", picker(RecordingPrefs::keystrokeMode, defaults_,
                                {{"All keys", toString(KeystrokeMode::all)},
                                 {"Shortcuts only", toString(KeystrokeMode::combos)}}));
    keys->addRow("Position", picker(RecordingPrefs::keystrokePosition, defaults_,
                                    caseChoices<KeystrokePosition>()));
    keySize_ = sizeSlider(RecordingPrefs::keystrokeSize, defaults_, 14, 40);
    keys->addRow("Size", keySize_);
    keys->addRow("Style",
                 picker(RecordingPrefs::keystrokeStyle, defaults_, caseChoices<OverlayTheme>()));
    auto* access = new QWidget();
    auto* accessLayout = new QHBoxLayout(access);
    accessLayout->setContentsMargins(0, 0, 0, 0);
    accessLayout->setSpacing(8);
    // The icon and text stay empty until showKeystrokes runs below, so the row's states are
    // described in one place.
    keystrokeIcon_ = new QLabel();
    keystrokeText_ = SettingsControls::label({});
    keystrokeText_->setFont(DS::systemFont(12));
    access->setToolTip("Keystroke captions read the keys typed in other apps through the X "
                       "server's XInput 2.2 raw key events, which Xorg offers.");
    accessLayout->addWidget(keystrokeIcon_, 0, Qt::AlignVCenter);
    accessLayout->addWidget(keystrokeText_, 0, Qt::AlignVCenter);
    accessLayout->addStretch(1);
    keys->addRow(access);

    SettingsSection* gif = form->addSection("GIF");
    QList<Choice> rates;
    for (int fps : {10, 15, 20, 30})
        rates.append({QString::number(fps) + " fps", fps});
    gif->addRow("Frame rate", picker(RecordingPrefs::gifFPS, defaults_, rates));
    // The stored number is the width in pixels, except that 0 stands for "Original".
    gifWidth_ = picker(
        RecordingPrefs::gifMaxWidth, defaults_,
        {{"480 px", 480}, {"640 px", 640}, {"800 px", 800}, {"1024 px", 1024}, {"Original", 0}});
    gif->addRow("Maximum width", gifWidth_);

    SettingsSection* during = form->addSection("While recording");
    during->addRow(
        toggle("Hide desktop icons while recording", RecordingPrefs::hideDesktopIcons, defaults_));
    startScript_ = scriptField(RecordingPrefs::startShortcutName, defaults_);
    during->addRow("Run script when recording starts", startScript_);
    stopScript_ = scriptField(RecordingPrefs::stopShortcutName, defaults_);
    during->addRow("Run script when recording stops", stopScript_);
    // The folder is worked out from the settings file's path, so the text names the right place
    // wherever that file lies.
    during->setFooter(SettingsControls::help(
        "Vistrel runs the program of that name in " +
        GeneralSettings::abbreviatedPath(scriptFolder(), QDir::homePath()) +
        " when a recording starts or stops, and waits for it, for example to silence "
        "notifications while you record. Leave a name empty to run nothing."));
    form->finish();

    // What is known shows at once; fresh lists and a fresh check follow.
    showDevices();
    showKeystrokes();
    // Without inputs the pickers offer only "System default" and the keystroke row keeps its
    // checking text.
    if (RecordingInputs* inputs = environment_.recordingInputs) {
        connect(inputs, &RecordingInputs::devicesChanged, this,
                &RecordingSettingsView::showDevices);
        connect(inputs, &RecordingInputs::keystrokesChanged, this,
                &RecordingSettingsView::showKeystrokes);
        // Coming back to the application may follow a change of devices or of the session.
        connect(qApp, &QGuiApplication::applicationStateChanged, this,
                [inputs](Qt::ApplicationState state) {
                    // The lambda holds a bare pointer, so the inputs must outlive this page. The
                    // page as context ends the connection when it is destroyed, which matters
                    // because the application object lives on and pages are rebuilt.
                    if (state == Qt::ApplicationActive) {
                        inputs->refreshKeystrokes();
                        // Not forced, so quick switching between applications reuses lists less
                        // than three seconds old. The keystroke check has no such age limit and
                        // runs on each return, unless one is already running.
                        inputs->refreshDevices();
                    }
                });
        // Requested after connecting, so no change can be signalled before the page listens.
        inputs->refreshDevices();
        inputs->refreshKeystrokes();
    }
}

void RecordingSettingsView::showVideoFooter() {
    // Without a shortcut store the hot key is passed as empty, and the footer then mentions only
    // the tray menu.
    videoFooter_->setText(videoFooter(
        environment_.shortcuts ? environment_.shortcuts->displayName(AppAction::recordScreen)
                               : QString()));
}

void RecordingSettingsView::showDevices() {
    RecordingInputs* inputs = environment_.recordingInputs;
    // Both pickers are rebuilt on each change, and the selection is found again by stored id, not
    // by row. If the chosen microphone is in row 2 and the device in row 1 goes away, row 1 is
    // selected afterwards.
    fillDevices(microphone_, RecordingPrefs::microphoneID, defaults_,
                inputs ? inputs->microphones() : QList<MediaDeviceInfo>{});
    fillDevices(camera_, RecordingPrefs::cameraID, defaults_,
                inputs ? inputs->cameras() : QList<MediaDeviceInfo>{});
}

void RecordingSettingsView::showKeystrokes() {
    const std::optional<bool> seen =
        environment_.recordingInputs ? environment_.recordingInputs->keystrokes() : std::nullopt;
    // Until the first check has answered, the row waits rather than warns.
    keystrokeIcon_->setVisible(seen.has_value());
    // An empty optional means no answer yet, which is different from false; only a real answer
    // goes on to choose an icon.
    if (!seen) {
        keystrokeText_->setText("Checking whether typed keys can be seen…");
        return;
    }
    // The symbol is rendered for the screen's pixel ratio, so it stays sharp on scaled displays.
    const qreal dpr = devicePixelRatioF();
    keystrokeIcon_->setPixmap(
        *seen ? Symbols::pixmap("checkmark.circle.fill", 14, DS::success, dpr)
              : Symbols::pixmap("exclamationmark.triangle.fill", 14, DS::warning, dpr));
    keystrokeText_->setText(*seen ? "Accessibility access granted"
                                  : "Needs Accessibility access to see keys typed in other apps");
}

void RecordingSettingsView::pickColor(const QColor& color) {
    const QString hex = ColorHelpers::hexString(color);
    RecordingPrefs::clickColor.set(hex, defaults_);
    // The well shows the colour read back from the stored text, so it matches what a rebuilt page
    // will show. The picked colour itself is used only if that text cannot be parsed.
    colorWell_->setColor(ColorHelpers::fromHex(hex).value_or(color));
}

void RecordingSettingsView::chooseColor() {
    auto* dialog = new QColorDialog(colorWell_->color(), window());
    // The dialog is opened without waiting and this method returns at once, so the dialog has to
    // delete itself when it closes.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle("Click Highlight Color");
    // colorSelected is sent only when the user accepts a colour; cancelling leaves the stored one
    // as it was.
    connect(dialog, &QColorDialog::colorSelected, this, &RecordingSettingsView::pickColor);
    dialog->open();
}
