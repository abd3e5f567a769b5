// Reads src/ and checks that settings keys are named only in core/settings: everywhere else a
// user default is read and written through its declared Setting, never by a key text handed
// to Defaults. Each failure names the file and line.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

struct Line {
    QString file; // relative to src/
    int number = 0;
    QString text;
};

// Every line of src/ outside core/settings and Defaults itself, which alone name keys.
std::vector<Line> linesOutsideSettings(int* settingsDeclarations) {
    const QDir src(QStringLiteral(VISTREL_SOURCE_DIR "/src"));
    static const QRegularExpression declaration(QStringLiteral("Setting<[^>]+>\\s+\\w+\\{\""));
    std::vector<Line> lines;
    QDirIterator it(src.path(), {"*.h", "*.cpp"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = src.relativeFilePath(it.next());
        QFile in(src.filePath(file));
        if (!in.open(QIODevice::ReadOnly))
            continue;
        const bool settings = file.startsWith(QLatin1String("core/settings/")) ||
                              file.startsWith(QLatin1String("core/Defaults."));
        int number = 0;
        while (!in.atEnd()) {
            const QString text = QString::fromUtf8(in.readLine());
            ++number;
            if (settings)
                *settingsDeclarations += int(text.count(declaration));
            else
                lines.push_back({file, number, text});
        }
    }
    return lines;
}

// A Defaults call with a key text: `Defaults::shared().boolValue("…")`,
// `defaults.setString(QStringLiteral("…"), …)`, `registerDefaults({{"…", …`.
const QRegularExpression& literalKeyPattern() {
    static const QRegularExpression pattern(QStringLiteral(
        "\\b(\\w*[Dd]efaults|Defaults::shared\\(\\))\\s*(\\.|->)\\s*"
        "(registerDefaults|set\\w*|boolValue|integer|doubleValue|string|optional\\w+|stringList|"
        "data|contains|hasValue|remove)\\(\\s*(\\{\\s*\\{\\s*)?"
        "(QStringLiteral\\(|QLatin1String\\(|QString::fromLatin1\\(|u)?\""));
    return pattern;
}

} // namespace

TEST(SettingKeys, OnlyCoreSettingsNameAKey) {
    int declarations = 0;
    const std::vector<Line> lines = linesOutsideSettings(&declarations);
    // A wrong source path or a renamed template would make the checks below pass on nothing.
    ASSERT_GT(declarations, 50);
    ASSERT_GT(lines.size(), 10000u);

    const QRegularExpression& literalKey = literalKeyPattern();
    // A setting declared outside its area's header.
    static const QRegularExpression declaration(QStringLiteral("\\bSetting<[^>]+>\\s+\\w+\\{\""));
    for (const Line& line : lines) {
        const QString where =
            QStringLiteral("src/%1:%2: ").arg(line.file).arg(line.number) + line.text.trimmed();
        EXPECT_FALSE(literalKey.match(line.text).hasMatch())
            << where.toStdString() << "\n  names a key: use its Setting from core/settings";
        EXPECT_FALSE(declaration.match(line.text).hasMatch())
            << where.toStdString() << "\n  declares a setting: declare it in core/settings";
    }
}

TEST(SettingKeys, TheCheckSeesAKeyText) {
    // The pattern, shown once on the forms it must catch and the form it must let pass.
    const QRegularExpression& literalKey = literalKeyPattern();
    for (const char* caught :
         {"Defaults::shared().boolValue(\"playSound\")",
          "Defaults::shared().setString(QStringLiteral(\"lastAreaRect\"), text);",
          "Defaults::shared().registerDefaults({{\"gifFPS\", 15}});",
          "defaults.optionalInteger(QStringLiteral(\"gifFPS\"))"})
        EXPECT_TRUE(literalKey.match(QString::fromLatin1(caught)).hasMatch()) << caught;
    EXPECT_FALSE(literalKey.match(QStringLiteral("CapturePrefs::playSound.value()")).hasMatch());
}
