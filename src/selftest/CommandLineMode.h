#pragma once

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <optional>

// What every command-line mode shares: finding its flag and arguments, the offscreen
// application it runs in, unbuffered C-locale output, and the event loop run in 0.05 s
// slices while an asynchronous mode works.
//
// A mode's entry has the form `std::optional<int> runIfRequested(const QStringList& args)`:
// no value when it declines (flag or arguments missing), else the process exit status
// (non-zero when a check failed or a file could not be written).
namespace CommandLineMode {

// The `count` arguments after the first occurrence of `flag`, or none when the list ends
// before them. `args` includes the program path as its first element.
std::optional<QStringList> arguments(const QStringList& args, const QString& flag, int count);

// A time argument in seconds: a decimal number as written ("2", "-1.5", "1e3"), finite.
// "nan", "inf", blanks or trailing text are not times.
std::optional<double> seconds(const QString& text);

// Creates the offscreen QApplication a mode paints with (once). Numbers print in the C
// locale whatever the user's locale.
void ensureApplication();

// Makes standard output unbuffered, so each line reaches a pipe at once.
void makeOutputUnbuffered();

// Writes one result line (a newline is added) to standard output.
void printLine(const QString& line);

// Runs the event loop in slices of 0.05 s until `done` is true. A mode may run for 10
// minutes (or the seconds in VISTREL_MODE_TIMEOUT), counted from its first spin: past that
// the work is stuck and cannot be stopped from outside, so "error: timed out" is printed and
// the process ends with status 1.
void spinUntil(const std::atomic<bool>& done);

// Runs the event loop for `ms` milliseconds, under the same time limit.
void spinFor(int ms);

// The time limit of a mode in seconds: VISTREL_MODE_TIMEOUT when it holds a positive number,
// else 600.
double timeLimit();

// Runs an asynchronous mode's `work` on a worker thread while the event loop spins, and
// gives its result.
bool runWhileSpinning(const std::function<bool()>& work);

// Resolves a folder argument against the working directory and creates it with its
// parents. False when it cannot be created.
bool makeFolder(const QString& path, QString* absolute);

// The start of a mode that writes into one folder: when `args` hold `flag` and a folder,
// prepares the application and unbuffered output and creates the folder (one that cannot be
// made shows later as the first write's error), and gives its absolute path. None when the
// mode declines.
std::optional<QString> folderMode(const QStringList& args, const QString& flag);

// Writes `image` as a PNG of `scale` pixels per point to `path` atomically. Throws
// EncodeError ("Could not encode image") or, when the file cannot be written, UserError with
// the reason.
void writePNG(const QImage& image, const QString& path, double scale = 1.0);

// Value forms of result lines: numbers as NumberText::shortest writes them ("2.0", "0.35",
// "1e-05"); sizes "(w, h)" and rects "(x, y, w, h)".
QString number(double v);
QString size(QSizeF s);
QString rect(QRectF r);

// Process arguments as given to main(); set once by the entry point.
void setProcessArguments(int* argc, char** argv);

} // namespace CommandLineMode
