#include "selftest/CommandLineMode.h"

#include "util/NumberText.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocale>
#include <QThread>
#include <QtConcurrent>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>

namespace {
int* gArgc = nullptr;
char** gArgv = nullptr;
} // namespace

namespace CommandLineMode {

void setProcessArguments(int* argc, char** argv) {
    gArgc = argc;
    gArgv = argv;
}

std::optional<QStringList> arguments(const QStringList& args, const QString& flag, int count) {
    const qsizetype at = args.indexOf(flag);
    if (at < 0 || at + count >= args.size())
        return std::nullopt;
    return args.mid(at + 1, count);
}

std::optional<double> seconds(const QString& text) {
    const QByteArray bytes = text.toLatin1();
    const char* begin = bytes.constData();
    const char* end = begin + bytes.size();
    if (begin != end && *begin == '+' && begin + 1 != end && begin[1] != '-')
        ++begin;
    double value = 0;
    const auto result = std::from_chars(begin, end, value);
    if (bytes.isEmpty() || result.ec != std::errc() || result.ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

void ensureApplication() {
    if (QCoreApplication::instance())
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int fallbackArgc = 1;
    static char fallbackName[] = "vistrel";
    static char* fallbackArgv[] = {fallbackName, nullptr};
    // Never destroyed: the process ends with the mode, and tearing Qt down during static
    // destruction only produces warnings.
    new QApplication(gArgc ? *gArgc : fallbackArgc, gArgc ? gArgv : fallbackArgv);
    QApplication::setApplicationName("Vistrel");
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
    while (!done.load()) {
        QDeadlineTimer slice(50);
        while (!done.load() && !slice.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            if (!done.load())
                QThread::msleep(2);
        }
    }
    QCoreApplication::processEvents();
}

bool runWhileSpinning(const std::function<bool()>& work) {
    std::atomic<bool> done{false};
    bool passed = false;
    auto running = QtConcurrent::run([&] {
        passed = work();
        done = true;
    });
    spinUntil(done);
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
    if (absolute)
        *absolute = QDir::cleanPath(abs);
    return QDir().mkpath(abs);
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
