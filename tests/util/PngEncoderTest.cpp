/*
 * Encodes generated images and looks at the result twice: chunk by chunk with PngChunks, and as
 * pixels through Qt's PNG reader, so that a mistake the reader forgives still shows. Later tests
 * go up a level to ImageExport, which has to write the images the encoder declines and to save
 * bytes shared through an EncodedPng. The last one runs the encoder in a child process that is
 * short of memory.
 */
#include "platform/imaging/PngEncoder.h"

#include "PngChunks.h"
#include "export/ImageExport.h"
#include "util/EncodedPng.h"

#include "core/Defaults.h"
#include "core/Prefs.h"

#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Noise (the hardest case for deflate) over the top half, flat colour and a gradient below:
// strips see both incompressible and long-match data. Alpha varies where the format has it.
QImage pattern(int width, int height, QImage::Format format) {
    // Drawn in ARGB32, where a pixel is one QRgb and rows can be filled directly, then converted
    // to the format asked for.
    QImage image(width, height, QImage::Format_ARGB32);
    // Seeded from the size, so a failing case gives the same pixels on the next run.
    QRandomGenerator rng(uint(width * 31 + height));
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        // For an image one row high, height / 2 is 0, so it has no noise and is all gradient.
        for (int x = 0; x < width; ++x)
            row[x] = y < height / 2 ? rng.generate()
                                    : qRgba(x % 256, 40, (x + y) % 256, (x * 7 + y) % 256);
    }
    return image.convertToFormat(format);
}

QImage decoded(const QByteArray& png) {
    return QImage::fromData(png, "PNG");
}

// What a reader must get back: Qt's unpremultiplied 32-bit form of the image.
QImage expected(const QImage& image) {
    // Starts from the converted image, not from the drawn pattern: premultiplying has already
    // rounded the colours, and the encoder can only keep what it was given.
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                         : QImage::Format_RGB32);
}

// Chunk types in file order, for tests about which chunks exist and which comes first.
QList<QByteArray> types(const QList<PngChunks::Chunk>& chunks) {
    QList<QByteArray> list;
    for (const auto& chunk : chunks)
        list << chunk.type;
    return list;
}

// The IDAT chunks joined: one zlib stream. qUncompress checks its Adler-32, which a PNG
// reader may skip once it has every row.
QByteArray inflated(const QList<PngChunks::Chunk>& chunks, quint32 rawSize) {
    // qUncompress expects the unpacked size as four big-endian bytes ahead of the zlib stream. It
    // returns an empty array for a damaged stream, which the caller sees as a wrong size.
    QByteArray stream(4, '\0');
    qToBigEndian(rawSize, stream.data());
    for (const auto& chunk : chunks)
        if (chunk.type == "IDAT")
            stream += chunk.data;
    return qUncompress(stream);
}

} // namespace

TEST(PngEncoder, RoundTripsEveryShapeAndFormat) {
    const struct {
        const char* name;
        int width, height;
        QImage::Format format;
    } cases[] = {
        {"1x1", 1, 1, QImage::Format_RGB32},
        {"1x1 with alpha", 1, 1, QImage::Format_ARGB32},
        {"odd width", 3, 7, QImage::Format_ARGB32},
        {"premultiplied", 1001, 777, QImage::Format_ARGB32_Premultiplied},
        {"24-bit odd width", 513, 600, QImage::Format_RGB888},
        {"byte-ordered RGBA", 255, 256, QImage::Format_RGBA8888},
        {"byte-ordered premultiplied", 129, 131, QImage::Format_RGBA8888_Premultiplied},
        {"BGR", 77, 33, QImage::Format_BGR888},
        {"RGBX", 64, 64, QImage::Format_RGBX8888},
        {"one wide row", 4097, 1, QImage::Format_RGB32},
        {"tall and thin, many strips", 7, 40000, QImage::Format_ARGB32},
        {"full HD screen", 1920, 1080, QImage::Format_RGB32},
    };
    // The sizes cover single pixels, odd widths whose 24-bit rows carry padding in memory, one
    // very wide row, and enough rows for many strips.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = pattern(c.width, c.height, c.format);
        ASSERT_TRUE(PngEncoder::supports(image));
        const auto png = PngEncoder::encode(image, image.dotsPerMeterX(), image.dotsPerMeterY());
        ASSERT_TRUE(png.has_value());

        const auto chunks = PngChunks::read(*png);
        // The reader gives no chunks at all for a bad signature, a cut-off chunk or stray bytes at
        // the end, so this one check covers the file's framing.
        ASSERT_FALSE(chunks.isEmpty()) << "a well-formed file";
        for (const auto& chunk : chunks)
            EXPECT_TRUE(chunk.crcMatches) << chunk.type.constData();
        EXPECT_EQ(chunks.first().type, "IHDR");
        EXPECT_EQ(chunks.last().type, "IEND");
        const bool alpha = image.hasAlphaChannel();
        // In IHDR the width and height take the first eight bytes; the bit depth and colour type
        // follow.
        EXPECT_EQ(chunks.first().data.at(8), 8) << "8 bits per sample";
        EXPECT_EQ(chunks.first().data.at(9), alpha ? 6 : 2) << "RGBA with alpha, else RGB";

        // Each PNG row starts with a filter byte. For the 3 × 7 image with alpha that is 1 + 3 × 4
        // = 13 bytes a row and 91 in all.
        const qsizetype lineBytes = 1 + qsizetype(c.width) * (alpha ? 4 : 3);
        EXPECT_EQ(inflated(chunks, quint32(lineBytes * c.height)).size(), lineBytes * c.height)
            << "one valid zlib stream across all strips";

        const QImage back = decoded(*png);
        ASSERT_FALSE(back.isNull());
        EXPECT_TRUE(back == expected(image)) << "pixels equal";
    }
}

TEST(PngEncoder, LargeImagesAreSplitIntoStrips) {
    const auto png = PngEncoder::encode(pattern(1920, 1080, QImage::Format_RGB32), 2835, 2835);
    ASSERT_TRUE(png.has_value());
    // The raw rows come to 1080 × (1 + 1920 × 3) = 6,221,880 bytes. The test fixes only that they
    // are split, not into how many chunks.
    EXPECT_GT(types(PngChunks::read(*png)).count("IDAT"), 1);
}

TEST(PngEncoder, KeepsResolutionAndColourSpace) {
    QImage image = pattern(40, 30, QImage::Format_RGB32);
    for (const auto& space :
         {QColorSpace(), QColorSpace(QColorSpace::SRgb), QColorSpace(QColorSpace::DisplayP3)}) {
        SCOPED_TRACE(space.isValid() ? space.description().toStdString() : "no colour space");
        image.setColorSpace(space);
        // The two values differ so that swapped axes would be noticed.
        const auto png = PngEncoder::encode(image, 5669, 2835); // 144 × 72 dpi
        ASSERT_TRUE(png.has_value());
        const auto chunks = PngChunks::read(*png);
        const QList<QByteArray> order = types(chunks);
        const qsizetype phys = order.indexOf("pHYs");
        ASSERT_GE(phys, 0);
        // PNG requires pHYs to stand before the image data.
        EXPECT_LT(phys, order.indexOf("IDAT"));
        // 0x1625 is 5669 and 0x0B13 is 2835; the final 1 says the unit is the metre. The length is
        // given because the literal contains zero bytes, which would otherwise end it.
        EXPECT_EQ(chunks[phys].data, QByteArray("\0\0\x16\x25\0\0\x0B\x13\x01", 9));
        // An image without a colour space gets no profile, instead of being labelled sRGB.
        EXPECT_EQ(order.contains("iCCP"), space.isValid());

        const QImage back = decoded(*png);
        EXPECT_EQ(back.dotsPerMeterX(), 5669);
        EXPECT_EQ(back.dotsPerMeterY(), 2835);
        // Also holds for the invalid space, so reading the file back does not invent one.
        EXPECT_EQ(back.colorSpace(), space);
    }
    EXPECT_FALSE(types(PngChunks::read(*PngEncoder::encode(image, 0, 0))).contains("pHYs"))
        << "no resolution, no pHYs";
}

// Images the encoder leaves to Qt's writer, and ImageExport still writes them losslessly.
TEST(PngEncoder, OtherImagesFallBackToQtsWriter) {
    QImage deep = pattern(20, 10, QImage::Format_RGBA64);
    QImage indexed = pattern(20, 10, QImage::Format_RGB32).convertToFormat(QImage::Format_Indexed8);
    QImage withText = pattern(20, 10, QImage::Format_RGB32);
    // The pixels alone would be supported; the text entry is what makes the encoder decline this
    // image.
    withText.setText("Title", "A window");
    const struct {
        const char* name;
        QImage image;
    } cases[] = {{"16 bits per sample", deep}, {"palette", indexed}, {"text", withText}};
    EXPECT_FALSE(PngEncoder::supports(QImage()));
    EXPECT_FALSE(PngEncoder::encode(QImage(), 2835, 2835).has_value());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(PngEncoder::supports(c.image));
        // encode refuses these itself, so a caller that skips supports() gets no bytes, not a
        // lossy file.
        EXPECT_FALSE(PngEncoder::encode(c.image, 2835, 2835).has_value());
        const auto bytes = ImageExport::data(ScreenImage{c.image, 1}, ImageFormat::png, 0.9);
        ASSERT_TRUE(bytes.has_value());
        const QImage back = decoded(*bytes);
        // Compared with 16 bits per channel, so that a loss in the deep image is not hidden by
        // rounding both sides to 8 bits.
        EXPECT_TRUE(back.convertToFormat(QImage::Format_RGBA64) ==
                    c.image.convertToFormat(QImage::Format_RGBA64));
    }
    // The fallback has to keep the text entry as well as the pixels.
    EXPECT_EQ(
        decoded(*ImageExport::data(ScreenImage{withText, 1}, ImageFormat::png, 0.9)).text("Title"),
        "A window");
}

// A save handed PNG bytes writes exactly those bytes, and reports a folder it cannot make
// or bytes that never came, never a file that is not there.
TEST(PngEncoder, SharedBytesAreSavedOrTheFailureReported) {
    QTemporaryDir dir;
    const std::unique_ptr<Defaults> defaults = Defaults::inMemory();
    Prefs::registerDefaults(*defaults);
    // Matches the format of the shared bytes.
    defaults->setString("imageFormat", "png");
    const ScreenImage image{pattern(30, 20, QImage::Format_RGB32), 2};
    // The same encoding goes to the save and is compared with the file afterwards.
    const EncodedPng png = ImageExport::pngAsync(image);

    defaults->setString("saveDirectory", dir.path());
    const QString path =
        ImageExport::saveToDefaultLocationAsync(image, "Shot", png, *defaults).result();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), png.future().result().value());

    // A plain file in the place of a parent folder makes creating the folder fail whatever the
    // user's permissions are.
    QFile blocker(dir.filePath("a file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const struct {
        const char* name;
        QString folder;
        EncodedPng png;
        QString message;
    } failures[] = {
        {"folder under a file", dir.filePath("a file/below"), png,
         "Could not create the folder " + dir.filePath("a file/below")},
        {"no bytes", dir.path(), EncodedPng(), "Could not encode image"},
    };
    for (const auto& c : failures) {
        SCOPED_TRACE(c.name);
        defaults->setString("saveDirectory", c.folder);
        // Counted again for each case, since the successful save and the blocker are already in
        // the folder. In the case without bytes the folder is usable, so a leftover empty file
        // would show up here.
        const qsizetype filesBefore = QDir(dir.path()).entryList(QDir::Files).size();
        QFuture<QString> saved =
            ImageExport::saveToDefaultLocationAsync(image, "Shot", c.png, *defaults);
        try {
            // Rethrows the error stored in the future, so the line after it is reached only when
            // the save wrongly succeeded.
            saved.waitForFinished();
            ADD_FAILURE() << "the save did not fail";
        } catch (const UserError& error) {
            EXPECT_EQ(error.message(), c.message);
        }
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), filesBefore);
    }
}

// Under memory pressure converting to the packed format gives a null image: the encoder must
// answer "no bytes", not divide the rows by zero strips. The address space is capped in a
// child so that the conversion of a large image fails.
#if !defined(__SANITIZE_ADDRESS__)
TEST(PngEncoderDeathTest, AConversionThatRunsOutOfMemoryIsAnErrorNotACrash) {
    // This style starts the test program afresh for the child, so it does not inherit a fork of a
    // process whose worker threads may hold locks.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The image is made before the limit is set, so only the encoder's own allocations can fail.
    // Of the 96 MB needed, 6000 × 4000 × 4 bytes, just 32 MB are left. The child ends with 0 when
    // encode returned no bytes and with 1 when it returned some; a crash gives neither. _Exit
    // skips exit handlers, which would otherwise run under the same limit.
    EXPECT_EXIT(
        {
            QImage image(6000, 4000, QImage::Format_RGB888); // 72 MB; packed it needs 96 MB
            image.fill(Qt::gray);
            rlimit limit{};
            getrlimit(RLIMIT_AS, &limit);
            // What is mapped now plus a little: the 96 MB of the conversion cannot fit.
            QFile status("/proc/self/statm");
            status.open(QIODevice::ReadOnly);
            const rlim_t mapped = rlim_t(status.readAll().split(' ').value(0).toULongLong()) *
                                  rlim_t(sysconf(_SC_PAGESIZE));
            limit.rlim_cur = mapped + 32 * 1024 * 1024;
            setrlimit(RLIMIT_AS, &limit);
            const auto png = PngEncoder::encode(image, 2835, 2835);
            std::_Exit(png ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}
#endif
