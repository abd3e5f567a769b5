/*
 * Lays out the page section by section and wires its buttons to services taken from the
 * environment. An absent updater, navigator or folder chooser leaves its button without effect,
 * since the slots test for it first. The save folder takes its own path: chooseFolder stores the
 * answer, then showFolder reads the effective folder back and redraws the text. The environment is
 * kept by reference and read again by slots, so it must outlive the page.
 */
#include "settings/GeneralSettings.h"

#include "core/Prefs.h"
#include "core/settings/CapturePrefs.h"
#include "design/HUD.h"
#include "design/Navigator.h"
#include "design/controls/AccentSwitchStyle.h"
#include "design/controls/SecondaryButtonStyle.h"
#include "settings/InstallCommand.h"
#include "settings/SettingsBindings.h"
#include "settings/SettingsForm.h"
#include "updates/UpdateConfiguration.h"
#include "updates/Updater.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
// Wraps the button in a box without margins; adding it to the layout makes the box its parent and
// owner.
QWidget* buttonRow(QAbstractButton* button) {
    auto* box = new QWidget();
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(button);
    return box;
}
} // namespace

using namespace SettingsBindings;
using namespace CapturePrefs;

QString GeneralSettings::abbreviatedPath(const QString& path, const QString& home) {
    // A home of "/" would turn the root itself into "~", and an empty one would match every
    // absolute path.
    if (home.isEmpty() || home == "/")
        return path;
    if (path == home)
        return "~";
    // The added slash keeps siblings out: with home /home/u, /home/u/Shots becomes ~/Shots while
    // /home/user2 stays whole.
    if (path.startsWith(home + "/"))
        return "~" + path.mid(home.size());
    return path;
}

// environment.defaults must not be null: it is turned into a reference before the page is built.
GeneralSettings::GeneralSettings(const SettingsEnvironment& environment, QWidget* parent)
    : QWidget(parent)
    , environment_(environment)
    , defaults_(*environment.defaults) {
    setObjectName("page-general");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* form = new SettingsForm(this);
    outer->addWidget(form);

    SettingsSection* after = form->addSection("After capture");
    after->addRow(toggle("Show Quick Access Overlay", afterCaptureShowOverlay, defaults_));
    after->addRow(toggle("Copy to clipboard", afterCaptureCopy, defaults_));
    after->addRow(toggle("Save to folder", afterCaptureSave, defaults_));
    after->addRow(toggle("Open in Annotate", afterCaptureAnnotate, defaults_));
    after->addRow(toggle("Play shutter sound", playSound, defaults_));

    SettingsSection* saving = form->addSection("Saving");
    auto* folderBox = new QWidget();
    auto* folderLayout = new QHBoxLayout(folderBox);
    folderLayout->setContentsMargins(0, 0, 0, 0);
    folderLayout->setSpacing(10);
    folder_ = SettingsControls::value({});
    // showFolder shortens the text to this maximum, so it has to be set before the first call.
    folder_->setMaximumWidth(300);
    choose_ = new SecondaryButtonStyle("Choose…", 28);
    folderLayout->addWidget(folder_);
    folderLayout->addWidget(choose_);
    saving->addRow("Save to", folderBox);
    showFolder();
    connect(choose_, &QAbstractButton::clicked, this, &GeneralSettings::chooseFolder);
    format_ = picker(imageFormat, defaults_, {{"PNG", "png"}, {"JPEG", "jpeg"}, {"HEIC", "heic"}});
    saving->addRow("Format", format_);
    saving->addRow(toggle("Add @2x to Retina file names", retinaSuffix, defaults_));

    SettingsSection* updates = form->addSection("Updates");
    Updater* updater = environment_.updater;
    // False also for a missing updater, so the tests of this flag below keep a null pointer from
    // being used.
    const bool configured = updater && updater->isConfigured();
    updates->addRow("Vistrel", SettingsControls::value(environment_.versionText));
    automatic_ = new AccentSwitchStyle("Check for updates automatically",
                                       configured && updater->automaticChecks());
    automatic_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    automatic_->setEnabled(configured);
    updates->addRow(automatic_);
    connect(automatic_, &AccentSwitchStyle::clicked, this, [updater, configured](bool on) {
        if (configured)
            updater->setAutomaticChecks(on);
    });
    checkNow_ = new SecondaryButtonStyle("Check Now", 28);
    updates->addRow("Updates", buttonRow(checkNow_));
    // Tests only for an updater, not for its configuration, so in an unconfigured build a press
    // still reaches checkForUpdates.
    connect(checkNow_, &QAbstractButton::clicked, this, [updater] {
        if (updater)
            updater->checkForUpdates();
    });
    if (!configured) {
        updatesFooter_ =
            SettingsControls::help("This is a development build. Release builds check " +
                                   UpdateConfiguration::updateDomain() + " for signed updates.");
        updates->setFooter(updatesFooter_);
    }

    SettingsSection* system = form->addSection("System");
    install_ = new SecondaryButtonStyle("Copy Install Command", 28);
    system->addRow("Command-line tool", buttonRow(install_));
    connect(install_, &QAbstractButton::clicked, this, &GeneralSettings::copyInstallCommand);
    showAgain_ = new SecondaryButtonStyle("Show Again", 28);
    system->addRow("Welcome guide", buttonRow(showAgain_));
    connect(showAgain_, &QAbstractButton::clicked, this, [this] {
        if (environment_.navigator)
            environment_.navigator->showOnboarding();
    });
    launch_ = SettingsBindings::launchAtLogin("Launch at login", environment_.autostart);
    system->addRow(launch_);
    form->finish();
}

void GeneralSettings::showFolder() {
    // The folder saves really go to, "~" and a relative value read as every save reads them.
    const QString path = Prefs::saveDirectory(defaults_);
    // The tooltip has the full path, as the text may lose its middle.
    folder_->setToolTip(path);
    // Measured against the maximum width because the constructor calls this before the label has
    // been laid out.
    folder_->setText(folder_->fontMetrics().elidedText(abbreviatedPath(path, QDir::homePath()),
                                                       Qt::ElideMiddle, folder_->maximumWidth()));
}

void GeneralSettings::chooseFolder() {
    if (!environment_.chooseFolder)
        return;
    const QString current = Prefs::saveDirectory(defaults_);
    const QString chosen = environment_.chooseFolder(current, window());
    // An empty answer stores nothing, so the previous folder stays.
    if (chosen.isEmpty())
        return;
    // cleanPath drops a trailing slash and resolves dots: /a/b/../c/ is stored as /a/c.
    saveDirectory.set(QDir::cleanPath(chosen), defaults_);
    showFolder();
}

void GeneralSettings::copyInstallCommand() {
    // Without a command the clipboard is left untouched, so its earlier content survives, and a
    // notice tells the reason.
    const std::optional<QString> command = InstallCommand::text(environment_.toolPath);
    if (!command) {
        HUD::show("No install command", "The program's folder name holds a control character.",
                  "exclamationmark.triangle.fill", 2.5);
        return;
    }
    QGuiApplication::clipboard()->setText(*command);
    HUD::show("Install command copied", "Paste it in Terminal, then run: vtl help", "terminal",
              1.6);
}
