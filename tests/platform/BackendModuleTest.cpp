// The back-end module: the application starts without the media and recognition libraries,
// and the table it reaches them through is complete.
#include "platform/backends/BackendModule.h"
#include "platform/backends/BackendTable.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <cstring>

namespace {

QString applicationFile() {
    return QFileInfo(TestPaths::binary()).absolutePath() + QStringLiteral("/vistrel-app");
}

} // namespace

TEST(BackendModule, ApplicationLoadsNoBackEndLibraryAtStart) {
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {applicationFile()});
    ASSERT_TRUE(ldd.waitForFinished(30000));
    const QString libraries = QString::fromLocal8Bit(ldd.readAllStandardOutput());
    ASSERT_TRUE(libraries.contains(QLatin1String("libQt6Widgets"))) << qPrintable(libraries);
    for (const char* name :
         {"libavcodec", "libavdevice", "libtesseract", "libopencv", "libzbar", "libheif",
          "libcanberra", "libcurl", "libpocketsphinx", "libQt6Multimedia", "libvistrel-backends"})
        EXPECT_FALSE(libraries.contains(QLatin1String(name))) << name;
    EXPECT_TRUE(QFileInfo::exists(BackendModule::pathBeside(applicationFile())));
}

TEST(BackendModule, TableIsCompleteAndLoadedOnce) {
    const BackendTable& table = BackendModule::table();
    EXPECT_TRUE(BackendModule::isLoaded());
    EXPECT_EQ(&table, &BackendModule::table());
    EXPECT_EQ(table.size, sizeof(BackendTable));
    // Every entry after the size is a function pointer; a forgotten one would be null.
    constexpr size_t count = (sizeof(BackendTable) - sizeof(size_t)) / sizeof(void*);
    for (size_t i = 0; i < count; ++i) {
        void* entry = nullptr;
        std::memcpy(&entry,
                    reinterpret_cast<const char*>(&table) + sizeof(size_t) + i * sizeof(void*),
                    sizeof(void*));
        EXPECT_NE(entry, nullptr) << "entry " << i;
    }
}
