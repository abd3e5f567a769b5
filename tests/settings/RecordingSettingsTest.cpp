/*
 * Drives the recording page over scripted device lists and an in-memory settings store. The
 * fixture puts a RecordingInputs built on the fakes into the environment. page() then builds a
 * view and runs the event loop until the lists and the key check have arrived. From there a test
 * works the widgets and reads the store, or fills the store and reads the widgets. Store and
 * inputs outlive the views of a test, so a second view shows what the first one left behind.
 */
#include "SettingsFixture.h"
#include "background/ColorWell.h"
#include "settings/RecordingInputs.h"
#include "settings/RecordingSettingsView.h"
#include "settings/SettingsForm.h"
#include "util/ColorHelpers.h"
#include "util/SystemColors.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Device lists and a key check the test sets, counting how often they are read.
struct FakeInputs {
    QList<MediaDeviceInfo> microphones{{"alsa_input.usb-Mic", "USB Mic"},
                                       {"alsa_input.pci-Analog", "Built-in Audio"}};
    QList<MediaDeviceInfo> cameras{{"/dev/v4l/by-id/usb-Cam-video-index0", "HD Webcam"}};
    bool keystrokes = true;
    int deviceReads = 0;

    // The lambdas read the fields when called, not now, so a test may change a list or the flag
    // after SetUp and see it at the next refresh. They hold this, so the object must stay in place
    // as long as they can be called.
    RecordingInputs::Sources sources() {
        RecordingInputs::Sources s;
        s.microphones = [this] {
            // Counted for microphones alone, so one pass over both lists adds one, not two.
            ++deviceReads;
            return QtFuture::makeReadyFuture(microphones);
        };
        s.cameras = [this] { return QtFuture::makeReadyFuture(cameras); };
        s.keystrokes = [this] { return QtFuture::makeReadyFuture(keystrokes); };
        return s;
    }
};

class RecordingSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The pointer must be in the environment before a view is built from it.
        inputs = std::make_unique<RecordingInputs>(fake.sources());
        f.environment.recordingInputs = inputs.get();
    }
    // A page whose lists and key check have arrived.
    std::unique_ptr<RecordingSettingsView> page() {
        auto view = std::make_unique<RecordingSettingsView>(f.environment);
        // Row 0 is "System default", so a count above 1 means that a device has arrived. A test
        // that empties the microphone list can't use this helper: the wait would run its 2000 ms
        // and fail.
        EXPECT_TRUE(QTest::qWaitFor([&] { return view->microphonePicker()->count() > 1; }, 2000));
        // An answer of false counts as arrived too, since the optional then has a value.
        EXPECT_TRUE(QTest::qWaitFor([&] { return inputs->keystrokes().has_value(); }, 2000));
        return view;
    }

    // The order matters: members are destroyed from the bottom up, so inputs goes before the fake
    // its lambdas point into, and defaults can bind to the store because f is built first.
    SettingsFixture f;
    FakeInputs fake;
    std::unique_ptr<RecordingInputs> inputs;
    Defaults& defaults = *f.defaults;
};

QStringList itemTexts(QComboBox* picker) {
    QStringList texts;
    for (int i = 0; i < picker->count(); ++i)
        texts << picker->itemText(i);
    return texts;
}

} // namespace

TEST_F(RecordingSettingsTest, CountdownLabelAndStepperRange) {
    EXPECT_EQ(RecordingSettingsView::countdownLabel(0), "Countdown: off");
    // The label has no singular form, and this pins it.
    EXPECT_EQ(RecordingSettingsView::countdownLabel(1), "Countdown: 1 seconds");
    defaults.setInteger("recCountdown", 0);
    auto view = page();
    EXPECT_EQ(view->countdownText()->text(), "Countdown: off");
    view->countdownStepper()->stepUp();
    EXPECT_EQ(view->countdownText()->text(), "Countdown: 1 seconds");
    EXPECT_EQ(defaults.optionalInteger("recCountdown"), 1);
    // The stepper holds the value to 0 to 10 before it is stored: 50 becomes 10, and -4 below
    // becomes 0.
    view->countdownStepper()->setValue(50);
    EXPECT_EQ(defaults.optionalInteger("recCountdown"), 10);
    view->countdownStepper()->setValue(-4);
    EXPECT_EQ(defaults.optionalInteger("recCountdown"), 0);
}

TEST_F(RecordingSettingsTest, OutOfRangeValuesShowClampedAndStayStoredUntilChanged) {
    defaults.setInteger("recCountdown", 99);
    defaults.setDouble("recClickSize", 500);
    defaults.setDouble("recKeystrokeSize", 2);
    auto view = page();
    // Each control shows the nearest end of its range: 99 becomes 10, 500 becomes 90 and 2 becomes
    // 14.
    EXPECT_EQ(view->countdownStepper()->value(), 10);
    EXPECT_EQ(view->countdownText()->text(), "Countdown: 10 seconds");
    EXPECT_EQ(view->clickSizeSlider()->value(), 90 * RecordingSettingsView::kSliderScale);
    EXPECT_EQ(view->keySizeSlider()->value(), 14 * RecordingSettingsView::kSliderScale);
    // Opening the page writes nothing, so the three raw numbers are still there.
    EXPECT_EQ(defaults.optionalInteger("recCountdown"), 99);
    EXPECT_EQ(defaults.optionalDouble("recClickSize"), 500.0);
    EXPECT_EQ(defaults.optionalDouble("recKeystrokeSize"), 2.0);

    // The sliders never leave their ranges, and a move stores the size in points.
    QSlider* click = view->clickSizeSlider();
    // The slider counts in tenths of a point: 240 is 24 pt and 900 is 90 pt.
    EXPECT_EQ(click->minimum(), 240);
    EXPECT_EQ(click->maximum(), 900);
    click->setValue(10);
    EXPECT_EQ(defaults.optionalDouble("recClickSize"), 24.0);
    // 455 / 10 = 45.5, so half points survive the trip through the integer slider.
    click->setValue(455);
    EXPECT_EQ(defaults.optionalDouble("recClickSize"), 45.5);
    QSlider* keys = view->keySizeSlider();
    // 5000 stops at the upper end, 400, which is stored as 40.0.
    keys->setValue(5000);
    EXPECT_EQ(defaults.optionalDouble("recKeystrokeSize"), 40.0);
}

TEST_F(RecordingSettingsTest, DevicePickersStoreEmptyForTheDefaultAndTheIdOfADevice) {
    auto view = page();
    SettingsPicker* mic = view->microphonePicker();
    EXPECT_EQ(itemTexts(mic), (QStringList{"System default", "USB Mic", "Built-in Audio"}));
    EXPECT_EQ(itemTexts(view->cameraPicker()), (QStringList{"System default", "HD Webcam"}));
    EXPECT_EQ(mic->currentIndex(), 0) << "no value stored: the default";

    // A combo box sends activated for a user's choice but not for an index set in code, so the
    // test sends it by hand. Row 2 is the second device, as row 0 is the default.
    Q_EMIT mic->activated(2);
    EXPECT_EQ(defaults.optionalString("recMicrophoneID"), "alsa_input.pci-Analog");
    // The default is stored as an empty string; the key is not removed.
    Q_EMIT mic->activated(0);
    EXPECT_EQ(defaults.optionalString("recMicrophoneID"), "");
    Q_EMIT view->cameraPicker()->activated(1);
    EXPECT_EQ(defaults.optionalString("recCameraID"), "/dev/v4l/by-id/usb-Cam-video-index0");

    // An unplugged device selects nothing and stays stored.
    defaults.setString("recMicrophoneID", "alsa_input.gone");
    // Built without page(), because the next check wants the lists there without any wait.
    auto second = std::make_unique<RecordingSettingsView>(f.environment);
    EXPECT_EQ(second->microphonePicker()->count(), 3) << "the kept lists show at once";
    // Index -1 rather than 0: showing the default here would hide that another device is still
    // chosen.
    EXPECT_EQ(second->microphonePicker()->currentIndex(), -1);
    EXPECT_EQ(defaults.optionalString("recMicrophoneID"), "alsa_input.gone");
    EXPECT_EQ(fake.deviceReads, 1) << "fresh lists are not read again for a new page";

    // A device that arrives shows up in the open page, its stored choice selected.
    fake.microphones.append(MediaDeviceInfo{"alsa_input.gone", "Headset"});
    // The source is read again, and the fourth row has to reach the view that is already open.
    inputs->refreshDevices(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return second->microphonePicker()->count() == 4; }, 2000));
    EXPECT_EQ(second->microphonePicker()->currentText(), "Headset");
    EXPECT_EQ(defaults.optionalString("recMicrophoneID"), "alsa_input.gone");
}

TEST_F(RecordingSettingsTest, APickedColourIsStoredAsHexAndReadsBackUnchanged) {
    auto view = page();
    // On a scale of 255 these are 127.5, 63.75 and 31.875, which round to 128, 64 and 32, or 80,
    // 40 and 20 in hex.
    view->pickColor(QColor::fromRgbF(0.5f, 0.25f, 0.125f));
    EXPECT_EQ(defaults.optionalString("recClickColor"), "#804020");
    auto again = page();
    EXPECT_EQ(ColorHelpers::hexString(again->colorWell()->color()), "#804020");
    // Picking the colour already shown must store the same text, so repeated round trips do not
    // drift.
    again->pickColor(again->colorWell()->color());
    EXPECT_EQ(defaults.optionalString("recClickColor"), "#804020");

    // Five digits instead of six do not parse, so the well falls back to the system red.
    defaults.setString("recClickColor", "#80402");
    auto malformed = page();
    EXPECT_EQ(malformed->colorWell()->color(), SystemColors::color(SystemColor::red));
    EXPECT_EQ(defaults.optionalString("recClickColor"), "#80402") << "kept until a pick";
}

TEST_F(RecordingSettingsTest, GifOriginalStoresZeroAndScriptNamesAreStoredAsTyped) {
    auto view = page();
    SettingsPicker* width = view->gifWidthPicker();
    EXPECT_EQ(itemTexts(width), (QStringList{"480 px", "640 px", "800 px", "1024 px", "Original"}));
    EXPECT_EQ(width->currentText(), "800 px");
    // Row 4 is "Original", stored as 0 instead of a pixel width.
    Q_EMIT width->activated(4);
    EXPECT_EQ(defaults.optionalInteger("gifMaxWidth"), 0);

    // The spaces at both ends must be kept: the name is stored untrimmed.
    QTest::keyClicks(view->startScriptField(), " quiet ");
    EXPECT_EQ(defaults.optionalString("recStartShortcutName"), " quiet ");
    EXPECT_FALSE(defaults.contains("recStopShortcutName")) << "untouched: not written";
}

TEST_F(RecordingSettingsTest, FootersNameTheRecordKeyAndTheScriptFolder) {
    auto view = page();
    // The name is taken from the store and the layout, so the check does not depend on which key
    // the action starts with. The assertion guards the dereference below.
    const std::optional<Shortcut> key = f.store->shortcut(AppAction::recordScreen);
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(view->videoFooterText()->text(),
              "Start from the tray menu or " + key->displayName(f.layout.get()) +
                  ". Click the stop symbol in the tray to stop; right-click it to pause, "
                  "resume or discard.");
    if (qEnvironmentVariableIsSet("DUMP"))
        view->grab().save("/tmp/recording_settings.png");
    // Taking the key away updates the footer of the open page, and the words " or " and the key
    // drop out of the sentence.
    f.store->set(std::nullopt, AppAction::recordScreen);
    EXPECT_TRUE(view->videoFooterText()->text().startsWith("Start from the tray menu. "));
    bool named = false;
    // Looks through all labels of the page, so the sentence may sit in any of them.
    for (QLabel* label : view->findChildren<QLabel*>())
        named = named || label->text().contains("/Vistrel/shortcuts when a recording starts");
    EXPECT_TRUE(named);
}

TEST_F(RecordingSettingsTest, TheKeyRowFollowsTheKeyCheck) {
    fake.keystrokes = false;
    auto view = page();
    EXPECT_EQ(view->keystrokeText()->text(),
              "Needs Accessibility access to see keys typed in other apps");
    fake.keystrokes = true;
    // Changing the flag does not reach the page by itself; the source has to be asked again.
    inputs->refreshKeystrokes();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return view->keystrokeText()->text() == "Accessibility access granted"; }, 2000));
    if (qEnvironmentVariableIsSet("DUMP")) {
        view->resize(620, 1500);
        view->grab().save("/tmp/recording_page.png");
    }
}
