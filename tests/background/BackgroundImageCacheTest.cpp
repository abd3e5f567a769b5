#include "background/BackgroundImageCache.h"

#include <QDateTime>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Asks the cache until the load of `path` has ended, as a view would on `loaded`.
std::optional<QImage> loadedImage(BackgroundImageCache& cache, const QString& path) {
    QSignalSpy spy(&cache, &BackgroundImageCache::loaded);
    if (auto image = cache.image(path))
        return image;
    while (!spy.count() || spy.last().at(0).toString() != path)
        if (!spy.wait(5000))
            break;
    return cache.image(path);
}

} // namespace

TEST(BackgroundImageCache, LoadsPicturesOffTheGuiThreadAndRefusesOtherFiles) {
    QTemporaryDir dir;
    const QString picture = dir.filePath("pic ü.png");
    QImage image(8, 6, QImage::Format_ARGB32_Premultiplied);
    image.fill(qRgb(10, 200, 30));
    ASSERT_TRUE(image.save(picture));
    const QString fifo = dir.filePath("pipe.png");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString text = dir.filePath("text.png");
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not an image");
    f.close();

    // The first request never blocks and has no picture yet: the fallback fill is drawn.
    BackgroundImageCache cache;
    EXPECT_FALSE(cache.image(picture).has_value());
    const auto loaded = loadedImage(cache, picture);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->size(), QSize(8, 6));
    EXPECT_EQ(loaded->pixel(3, 3), qRgb(10, 200, 30));

    for (const QString& bad : {dir.filePath("missing.png"), dir.path(), fifo, text})
        EXPECT_FALSE(loadedImage(cache, bad).has_value()) << bad.toStdString();
    EXPECT_FALSE(cache.imageNow(fifo).has_value());
}

TEST(BackgroundImageCache, ReadsAFileAgainOnceItChanges) {
    QTemporaryDir dir;
    BackgroundImageCache cache;
    const QString path = dir.filePath("later.png");
    // Missing: the failure is kept while the file stays as it is.
    EXPECT_FALSE(loadedImage(cache, path).has_value());
    EXPECT_FALSE(cache.image(path).has_value());

    const auto write = [&](QRgb color, int secondsAgo) {
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(color);
        ASSERT_TRUE(image.save(path));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-secondsAgo),
                                     QFileDevice::FileModificationTime));
    };
    write(qRgb(255, 0, 0), 60);
    auto loaded = loadedImage(cache, path);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->pixel(1, 1), qRgb(255, 0, 0));

    // Another picture under the same name, with a new modification time.
    write(qRgb(0, 0, 255), 0);
    loaded = loadedImage(cache, path);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->pixel(1, 1), qRgb(0, 0, 255));
    EXPECT_EQ(cache.imageNow(path)->pixel(1, 1), qRgb(0, 0, 255));
}
