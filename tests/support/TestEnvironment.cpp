/*
 * Makes five folders under one temporary root and sets an environment variable to each, so that
 * code reading them later in this process stays inside that root.
 */
#include "support/TestEnvironment.h"

#include <QDir>

TestEnvironment::TestEnvironment()
    : dir_(QDir::tempPath() + "/vistrel-test-XXXXXX") {
    const QString root = dir_.path();
    const struct {
        const char* name;
        const char* sub;
    } folders[] = {{"HOME", "home"},
                   {"XDG_CONFIG_HOME", "config"},
                   {"XDG_DATA_HOME", "data"},
                   {"XDG_CACHE_HOME", "cache"},
                   {"XDG_RUNTIME_DIR", "runtime"}};
    for (const auto& f : folders) {
        const QString path = root + "/" + f.sub;
        QDir().mkpath(path);
        // The XDG rules ask for a runtime folder that its owner alone can enter.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                        QFileDevice::ExeOwner);
        qputenv(f.name, path.toLocal8Bit());
    }
}
