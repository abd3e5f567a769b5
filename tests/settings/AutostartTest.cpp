/*
 * Checks that switching autostart on and off writes, recognises and removes a desktop entry in the
 * user's configuration folder. The fixture points XDG_CONFIG_HOME at a temporary folder, which is
 * where the tests expect the entry to appear. They then look at the file itself as well as at the
 * answers of the class: its Exec line, permissions and link state. One test also runs the desktop
 * entry validator and the install script, so that both writers of entries are held to the same
 * quoting.
 */
#include "platform/session/Autostart.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class AutostartTest : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        // The tests that write or link an entry by hand need the folder to exist already.
        QDir().mkpath(folder());
    }
    void TearDown() override { qputenv("XDG_CONFIG_HOME", saved); }

    QString folder() const { return config.path() + "/autostart"; }
    QString entry() const { return folder() + "/vistrel.desktop"; }
    // Returns the raw text after the first "Exec=", with quoting and escapes left in, so two
    // writers can be compared character for character. Without such a line the result is empty.
    static QString execOf(const QByteArray& text) {
        for (const QByteArray& line : text.split('\n'))
            if (line.startsWith("Exec="))
                return QString::fromUtf8(line.mid(5));
        return {};
    }
    // A file that cannot be opened reads as empty, so a missing entry shows up as a failed
    // comparison in the caller.
    static QByteArray read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Opening for writing truncates the file, so each call replaces the previous entry completely.
    // A failed assertion here leaves this helper, not the test that called it.
    void write(const QByteArray& text) {
        QFile f(entry());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    // Initialised when the fixture is constructed, which is before SetUp overwrites the variable.
    QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    QTemporaryDir config;
};

} // namespace

// The paths contain characters with a meaning in an Exec line or a shell: space, double quote,
// dollar, backtick, percent and backslash. The last path mixes them all, since escaping one can
// spoil another.
TEST_F(AutostartTest, AnyPathRoundTripsThroughAValidEntryLikeTheInstallScriptWritesIt) {
    const QStringList paths = {
        "/opt/vistrel/bin/vistrel",  "/home/a b/Apps/vistrel",
        "/home/a\"b/vistrel",        "/home/$HOME/vistrel",
        "/home/a`id`/vistrel",       "/home/100%/vistrel",
        "/home/back\\slash/vistrel", "/home/all \" $ ` % \\ in one/vistrel",
    };
    const QString script = TestPaths::sourceDir() + "/../scripts/install-desktop-entry.sh";
    for (const QString& path : paths) {
        Autostart autostart(path);
        ASSERT_TRUE(autostart.setEnabled(true)) << path.toStdString();
        EXPECT_TRUE(autostart.isEnabled()) << path.toStdString();
        // The mask keeps the read, write and execute bits of owner, user, group and others. The
        // expected flags add up to 0x6644, which is mode 0644 with the current user as owner; an
        // execute bit or a write bit for group or others fails.
        EXPECT_EQ(QFileInfo(entry()).permissions() & 0x7777,
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                      QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        const QString exec = execOf(read(entry()));
        // Decoding must give back exactly one argument. "/home/a b/Apps/vistrel" would become two
        // if its space were left unquoted.
        EXPECT_EQ(Autostart::execArguments(exec), QStringList{path}) << exec.toStdString();

        QProcess validate;
        validate.start("desktop-file-validate", {entry()});
        // This is also false when the validator cannot be started, so the test needs
        // desktop-file-validate to be installed.
        ASSERT_TRUE(validate.waitForFinished(10000));
        EXPECT_EQ(validate.exitCode(), 0)
            << path.toStdString() << ": " << validate.readAllStandardOutput().toStdString();

        QTemporaryDir data;
        QProcess install;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // A new data folder for each path keeps the script away from the user's applications and
        // from the entry of the previous round.
        env.insert("XDG_DATA_HOME", data.path());
        env.insert("PATH", "/usr/bin:/bin"); // the script's database updates are optional
        install.setProcessEnvironment(env);
        install.start("bash", {script, path});
        ASSERT_TRUE(install.waitForFinished(20000));
        ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();
        // The script must produce the same quoted text as the class, plus " %U" for the addresses
        // to open. A change to the quoting on one side therefore has to be made on the other too.
        EXPECT_EQ(execOf(read(data.path() + "/applications/vistrel.desktop")), exec + " %U")
            << path.toStdString();
    }
}

// Arguments after the program are allowed, but the Exec key must stand in the [Desktop Entry]
// group, parse completely and name this program. Either of the two switch-off keys overrides a
// matching Exec.
TEST_F(AutostartTest, TheEntryCountsAsOnOnlyWhenItStartsThisProgram) {
    const QString self = "/opt/vistrel/vistrel";
    const QByteArray head = "[Desktop Entry]\nType=Application\nName=Vistrel\n";
    const struct {
        const char* name;
        QByteArray text;
        bool on;
    } cases[] = {
        {"ours", head + "Exec=/opt/vistrel/vistrel\n", true},
        {"ours with arguments", head + "Exec=/opt/vistrel/vistrel --quiet\n", true},
        {"another program", head + "Exec=/usr/bin/other\n", false},
        {"hidden", head + "Exec=/opt/vistrel/vistrel\nHidden=true\n", false},
        {"off for GNOME", head + "Exec=/opt/vistrel/vistrel\nX-GNOME-Autostart-enabled=false\n",
         false},
        {"in another group", "[Other]\nExec=/opt/vistrel/vistrel\n", false},
        {"open quote", head + "Exec=\"/opt/vistrel/vistrel\n", false},
    };
    for (const auto& c : cases) {
        write(c.text);
        EXPECT_EQ(Autostart(self).isEnabled(), c.on) << c.name;
    }
    // The file on disk is still the last case, the one with the open quote. Switching off must
    // remove it even though it did not count as on.
    EXPECT_TRUE(Autostart(self).setEnabled(false));
    EXPECT_FALSE(QFileInfo::exists(entry()));
    EXPECT_TRUE(Autostart(self).setEnabled(false)) << "nothing to remove is no failure";
}

TEST_F(AutostartTest, ASymlinkAtTheEntryIsReplacedNotWrittenThrough) {
    QTemporaryDir elsewhere;
    const QString target = elsewhere.path() + "/precious";
    {
        // The inner block closes the file, so its text is on disk before the link is made and the
        // target is read back.
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    // The entry is now a link to the other file. Writing through it would replace "keep me" with a
    // desktop entry.
    ASSERT_TRUE(QFile::link(target, entry()));
    Autostart autostart("/opt/vistrel/vistrel");
    ASSERT_TRUE(autostart.setEnabled(true));
    EXPECT_FALSE(QFileInfo(entry()).isSymLink());
    EXPECT_TRUE(autostart.isEnabled());
    EXPECT_EQ(read(target), "keep me");
}

TEST_F(AutostartTest, AFolderThatCannotBeWrittenLeavesItOff) {
    // A file where the folder should be: unwritable even for root, who ignores modes.
    QDir(folder()).removeRecursively();
    {
        // Opening for writing creates an empty file under the folder's name, so the entry has no
        // folder to go into.
        QFile f(folder());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    Autostart autostart("/opt/vistrel/vistrel");
    EXPECT_FALSE(autostart.setEnabled(true));
    EXPECT_FALSE(autostart.isEnabled());
}
