/*
 * Gives command-line modes their arguments, an offscreen application, timed waiting and result
 * output. setProcessArguments() has to come before ensureApplication(), which passes the stored
 * values to QApplication. Every wait goes through spin(), which processes events on the calling
 * thread and measures against one shared clock, so the time limit covers a mode's waits together
 * and not each one alone.
 */
#include "selftest/CommandLineMode.h"

#include "core/ScreenImage.h"
#include "core/UserError.h"
#include "export/ImageExport.h"
#include "util/FileUtil.h"
#include "util/NumberText.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QThread>
#include <QtConcurrent>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {
int* gArgc = nullptr;
char** gArgv = nullptr;

constexpr double kDefaultTimeLimit = 600;

// The mode's running time, from its first spin on.
QElapsedTimer& modeClock() {
    static QElapsedTimer clock;
    // Started on first use and never restarted, so time spent between two spins counts as well.
    if (!clock.isValid())
        clock.start();
    return clock;
}

// Spins until `done` gives true or the deadline passes; ends the process when the mode's
// time limit passes first.
void spin(const std::function<bool()>& done, QDeadlineTimer until) {
    const qint64 limit = qint64(CommandLineMode::timeLimit() * 1000);
    QElapsedTimer& clock = modeClock();
    while (!done() && !until.hasExpired()) {
        if (clock.elapsed() > limit) {
            CommandLineMode::printLine(QStringLiteral("error: timed out"));
            // Leaves without running destructors or exit handlers, which could wait for the stuck
            // work. Standard output may not be flushed on this path, so printLine() must have done
            // it already.
            std::_Exit(1);
        }
        // The overall limit is checked once per slice, so it can be overrun by about 50 ms, or
        // longer if an event handler blocks.
        QDeadlineTimer slice(50);
        while (!done() && !slice.hasExpired() && !until.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            if (!done())
                QThread::msleep(2);
        }
    }
    // One more pass delivers events that were queued just as the wait ended.
    QCoreApplication::processEvents();
}
} // namespace

namespace CommandLineMode {

void setProcessArguments(int* argc, char** argv) {
    gArgc = argc;
    gArgv = argv;
}

std::optional<QStringList> arguments(const QStringList& args, const QString& flag, int count) {
    const qsizetype at = args.indexOf(flag);
    // With the flag at index 1 of 3 arguments, a count of 1 passes (2 < 3) and a count of 2 does
    // not (3 >= 3).
    if (at < 0 || at + count >= args.size())
        return std::nullopt;
    return args.mid(at + 1, count);
}

std::optional<double> seconds(const QString& text) {
    const QByteArray bytes = text.toLatin1();
    const char* begin = bytes.constData();
    const char* end = begin + bytes.size();
    // from_chars takes a minus but no plus, so one leading plus is skipped. In "+-1" it is kept,
    // which makes the parse fail instead of giving -1.
    if (begin != end && *begin == '+' && begin + 1 != end && begin[1] != '-')
        ++begin;
    double value = 0;
    const auto result = std::from_chars(begin, end, value);
    // All of the text must be used up, which rejects "2s"; the finite check is needed because
    // from_chars accepts "inf" and "nan".
    if (bytes.isEmpty() || result.ec != std::errc() || result.ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

void ensureApplication() {
    if (QCoreApplication::instance())
        return;
    // Must be set before the application is constructed, since that is when Qt picks its platform
    // plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Static because QApplication keeps referring to argc and argv for as long as it lives.
    static int fallbackArgc = 1;
    static char fallbackName[] = "vistrel";
    static char* fallbackArgv[] = {fallbackName, nullptr};
    // Never destroyed: the process ends with the mode, and tearing Qt down during static
    // destruction only produces warnings.
    new QApplication(gArgc ? *gArgc : fallbackArgc, gArgc ? gArgv : fallbackArgv);
    QApplication::setApplicationName("Vistrel");
    // Comes after the constructor, which on Unix sets the C locale from the user's environment and
    // would undo it.
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(QLocale::c());
}

void makeOutputUnbuffered() {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
}

void printLine(const QString& line) {
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

void spinUntil(const std::atomic<bool>& done) {
    spin([&done] { return done.load(); }, QDeadlineTimer(QDeadlineTimer::Forever));
}

void spinFor(int ms) {
    // The condition is never true, so the deadline ends the wait, unless the mode's time limit
    // passes first and ends the process.
    spin([] { return false; }, QDeadlineTimer(ms));
}

double timeLimit() {
    const std::optional<double> set =
        seconds(QString::fromLocal8Bit(qgetenv("VISTREL_MODE_TIMEOUT")));
    // An unset or unreadable variable, zero and negative numbers all fall back to 600.
    return set && *set > 0 ? *set : kDefaultTimeLimit;
}

bool runWhileSpinning(const std::function<bool()>& work) {
    std::atomic<bool> done{false};
    bool passed = false;
    auto running = QtConcurrent::run([&] {
        // The result is written before the atomic flag, so whoever sees done as true also sees
        // passed.
        passed = work();
        done = true;
    });
    spinUntil(done);
    // The worker refers to locals of this function, so it must have finished completely before
    // they go out of scope.
    running.waitForFinished();
    return passed;
}

std::optional<QString> folderMode(const QStringList& args, const QString& flag) {
    const auto taken = arguments(args, flag, 1);
    if (!taken)
        return std::nullopt;
    ensureApplication();
    makeOutputUnbuffered();
    QString folder;
    makeFolder(taken->first(), &folder);
    return folder;
}

bool makeFolder(const QString& path, QString* absolute) {
    const QString abs = QDir::current().absoluteFilePath(path);
    // Filled in before the folder is created, so folderMode() has a path to return even when
    // creation fails.
    if (absolute)
        *absolute = QDir::cleanPath(abs);
    return QDir().mkpath(abs);
}

void writePNG(const QImage& image, const QString& path, double scale) {
    const std::optional<QByteArray> bytes =
        ImageExport::data(ScreenImage{image, scale}, ImageFormat::png, ImageExport::kQuality);
    if (!bytes)
        throw ImageExport::EncodeError();
    QString why;
    if (!FileUtil::writeAtomically(path, *bytes, &why))
        throw UserError(
            QStringLiteral("Could not write %1: %2").arg(QFileInfo(path).fileName(), why));
}

QString number(double v) {
    return NumberText::shortest(v);
}

QString size(QSizeF s) {
    return QString("(%1, %2)").arg(number(s.width()), number(s.height()));
}

QString rect(QRectF r) {
    return QString("(%1, %2, %3, %4)")
        .arg(number(r.x()), number(r.y()), number(r.width()), number(r.height()));
}

} // namespace CommandLineMode
