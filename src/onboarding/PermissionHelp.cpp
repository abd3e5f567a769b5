/*
 * Chooses the title and text that explain a permission, from the state alone and without touching
 * the system. sheet() hands the state to the builder of its topic, and each builder returns either
 * a line saying the access works or the steps that would restore it. Screen and input are decided
 * by flags, the microphone and the camera by their AuthorizationStatus.
 */
#include "onboarding/PermissionHelp.h"

#include <QStringList>

namespace PermissionHelp {

namespace {

Sheet screenSheet(const PermissionState& state) {
    if (state.screen)
        return {QStringLiteral("Screen access"),
                QStringLiteral("Vistrel can read the screen of this X11 session.")};
    // The reason found by the check leads, with a blank line before the general advice. Without a
    // reason the advice stands alone, so the text never starts with empty lines.
    QString text = state.screenProblem;
    if (!text.isEmpty())
        text += QStringLiteral("\n\n");
    text += QStringLiteral("Vistrel reads the screen through an X11 display. On a Wayland desktop, "
                           "log out, choose an X11 (Xorg) session at the login screen, log in "
                           "and start Vistrel again.");
    return {QStringLiteral("Screen access"), text};
}

Sheet accessibilitySheet(const PermissionState& state) {
    // One paragraph for each missing extension. With only XTEST missing the text has two
    // paragraphs, the XTEST one and the closing advice; with both missing it has three.
    QStringList missing;
    if (!state.syntheticInput)
        missing << QStringLiteral(
            "Auto-scroll sends scroll events through the X server's XTEST extension, which "
            "this X server does not offer.");
    if (!state.keystrokes)
        missing << QStringLiteral(
            "Keystroke captions read typed keys through XInput 2.2, which this X server does "
            "not offer.");
    // Tested before the closing advice is added, since after that the list is never empty and the
    // good news could not be told.
    if (missing.isEmpty())
        return {QStringLiteral("Input access"),
                QStringLiteral("Vistrel can send scroll events and see the keys you type.")};
    missing << QStringLiteral("Use an X server that offers both: Xorg does by default.");
    return {QStringLiteral("Input access"), missing.join(QStringLiteral("\n\n"))};
}

Sheet microphoneSheet(const PermissionState& state) {
    const QString title = QStringLiteral("Microphone");
    switch (state.mic) {
    case AuthorizationStatus::authorized:
        return {title, QStringLiteral("A microphone is ready for recordings.")};
    case AuthorizationStatus::denied:
        return {title,
                QStringLiteral("A microphone is connected, but the sound server does not open "
                               "the default input for Vistrel. Choose a working input in your "
                               "sound settings, then come back.")};
    // `notDetermined` shares the text for a missing device. A PermissionState that no read has
    // filled in holds `restricted`, so it also ends here.
    case AuthorizationStatus::notDetermined:
    case AuthorizationStatus::restricted:
        break;
    }
    return {title, QStringLiteral("No microphone was found. Vistrel records through PulseAudio "
                                  "(or PipeWire's PulseAudio service): connect a microphone, or "
                                  "choose one as the input in your sound settings, then come "
                                  "back.")};
}

Sheet cameraSheet(const PermissionState& state) {
    const QString title = QStringLiteral("Camera");
    switch (state.camera) {
    case AuthorizationStatus::authorized:
        return {title, QStringLiteral("A camera is ready for recordings.")};
    case AuthorizationStatus::denied:
        // `$USER` is literal text: the user's shell fills it in when the command is run. The
        // command has a paragraph of its own so that it can be selected whole.
        return {title, QStringLiteral("A camera is connected, but this user may not open it. Join "
                                      "the video group, then log out and back in:\n\n"
                                      "sudo usermod -aG video $USER")};
    case AuthorizationStatus::notDetermined:
    case AuthorizationStatus::restricted:
        break;
    }
    return {title, QStringLiteral("No camera was found. Connect a camera, then come back.")};
}

} // namespace

Sheet sheet(Topic topic, const PermissionState& state) {
    switch (topic) {
    case Topic::screen:
        return screenSheet(state);
    case Topic::accessibility:
        return accessibilitySheet(state);
    case Topic::microphone:
        return microphoneSheet(state);
    case Topic::camera:
        break;
    }
    return cameraSheet(state);
}

} // namespace PermissionHelp
