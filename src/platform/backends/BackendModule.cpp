/*
 * Loads the back-end library once and hands out its function table. table() takes a lock-free path
 * once `loaded` is set; before that, callers meet in call_once, where one runs load() and the
 * others wait. The library is never closed, so the table stays valid for the life of the process.
 */
#include "platform/backends/BackendModule.h"

#include "platform/backends/BackendTable.h"

#include <QFileInfo>
#include <QThreadPool>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <mutex>

namespace BackendModule {
namespace {

constexpr const char* kFileName = "libvistrel-backends.so";

std::once_flag loadOnce;
std::atomic<const BackendTable*> loaded{nullptr};

[[noreturn]] void fail(const QString& what) {
    std::fprintf(stderr, "vistrel: %s\n", qPrintable(what));
    std::fflush(stderr);
    std::abort();
}

void load() {
    // The link names the running executable whatever the working directory is.
    const QString beside = pathBeside(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget());
    // A bare name makes dlopen search the usual library paths.
    const QByteArray file =
        QFileInfo::exists(beside) ? beside.toLocal8Bit() : QByteArray(kFileName);
    // RTLD_NOW reports missing functions here rather than at some later call.
    void* handle = dlopen(file.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        fail(QStringLiteral("The media and recognition back ends could not be loaded (%1): %2")
                 .arg(QString::fromLocal8Bit(file), QString::fromLocal8Bit(dlerror())));
    auto entry =
        reinterpret_cast<decltype(&vistrelBackendTable)>(dlsym(handle, "vistrelBackendTable"));
    const BackendTable* table = entry ? entry() : nullptr;
    // One more pointer in the table changes its size, so a module built before that is turned
    // away.
    if (!table || table->size != sizeof(BackendTable))
        fail(QStringLiteral("%1 is not the back-end module of this build of Vistrel.")
                 .arg(QString::fromLocal8Bit(file)));
    loaded.store(table, std::memory_order_release);
}

} // namespace

const BackendTable& table() {
    if (const BackendTable* table = loaded.load(std::memory_order_acquire))
        return *table;
    std::call_once(loadOnce, load);
    // Not null: load() either stored the table or ended the process.
    return *loaded.load(std::memory_order_acquire);
}

bool isLoaded() {
    return loaded.load(std::memory_order_acquire) != nullptr;
}

void preloadInBackground() {
    QThreadPool::globalInstance()->start([] { table(); });
}

QString pathBeside(const QString& executable) {
    return QFileInfo(executable).absolutePath() + QLatin1Char('/') + QLatin1String(kFileName);
}

} // namespace BackendModule
