#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Launch at login through the desktop's autostart folder: the entry
// $XDG_CONFIG_HOME/autostart/vistrel.desktop starts this program when the user logs in.
// The entry is the only record: it counts as on when it exists, is not hidden, is not
// disabled for GNOME and its Exec names this program.
class Autostart {
public:
    // `executable`: the program the entry starts (absolute path).
    explicit Autostart(QString executable);

    // The program's own path.
    static Autostart forThisProgram();

    QString entryPath() const;
    bool isEnabled() const;
    // On writes the entry (0644, to a temporary file beside it, then renamed over the name,
    // so that a symlink there is replaced, never written through); off removes it. False
    // when that failed; the reason is logged and isEnabled() tells the real state.
    bool setEnabled(bool on);

    // The entry's text for `executable`.
    static QByteArray entryText(const QString& executable);
    // The Exec value that runs `path` with no arguments: the path as it is when it holds only
    // letters, digits and "/._+-", else in double quotes with ", `, $ and \ escaped by a
    // backslash; then every backslash doubled (the value is a string) and % written as %%.
    static QString execValue(const QString& path);
    // The arguments of an Exec value: string escapes read, quotes removed, %% read as %.
    // None when a quote is left open.
    static std::optional<QStringList> execArguments(const QString& value);

private:
    QString executable_;
};
