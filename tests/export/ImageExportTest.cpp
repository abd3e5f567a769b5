/*
 * Checks ImageExport from a painted bitmap to its output and back: pictures are encoded as PNG,
 * JPEG or HEIC, saved, dragged or copied, then read again for pixels, scale and resolution.
 * sample() paints the picture, use() builds in-memory defaults pointing at a temporary folder, and
 * kClock fixes the time so that file names can be compared exactly. Files that must be refused for
 * their size come from pngClaiming(), which patches a real PNG. Each test builds its own objects,
 * but the drag folder and the clipboard lie outside the temporary folders. Painting text and using
 * the clipboard need the Qt application object to exist first.
 */
#include "export/ImageExport.h"

#include "util/PngChunks.h"

#include "core/Defaults.h"
#include "core/Prefs.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeData>
#include <QPainter>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Month, day, hour, minute and second are single digits, so the expected names also prove the zero
// padding: this time becomes "2026-03-04 at 09.05.07".
const QDateTime kClock(QDate(2026, 3, 4), QTime(9, 5, 7));

// Something like a screenshot: flat areas, text and a gradient.
ScreenImage sample(int w, int h, double scale) {
    // The gradient fills the left third, the text is centred in the next half of the width, and
    // the rest stays flat background. At 400 pixels wide that is 0 to 133, 133 to 333 and 333 to
    // 400.
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(240, 240, 244));
    QPainter p(&image);
    p.fillRect(0, 0, w / 3, h, QLinearGradient(0, 0, w / 3, h));
    p.setPen(Qt::black);
    p.drawText(QRect(w / 3, 0, w / 2, h), Qt::AlignCenter, "Vistrel 2026");
    return ScreenImage{image, scale};
}

// Registered defaults of the test's own, with these save options.
std::unique_ptr<Defaults> use(const QString& format, bool retinaSuffix, const QString& folder) {
    std::unique_ptr<Defaults> defaults = Defaults::inMemory();
    Prefs::registerDefaults(*defaults);
    // These values are set on top of the registered ones, so an option not passed in keeps its
    // registered default.
    defaults->setString("imageFormat", format);
    defaults->setBool("retinaSuffix", retinaSuffix);
    defaults->setString("saveDirectory", folder);
    return defaults;
}

double dpiOf(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // An inch is 0.0254 metres. Qt holds dots per metre as an integer, so 144 dpi becomes 5669 and
    // comes back as about 143.99; callers compare with a tolerance for that reason.
    return reader.read().dotsPerMeterX() * 0.0254;
}

// A valid small PNG whose header claims another size (the pixel data stays small).
QByteArray pngClaiming(quint32 w, quint32 h) {
    QByteArray png = *ImageExport::data(sample(4, 4, 1), ImageFormat::png, 0.9);
    // A PNG opens with 8 signature bytes, the 4-byte chunk length and the 4-byte type IHDR, which
    // puts the big-endian width at offset 16 and the height at 20.
    qToBigEndian(w, png.data() + 16);
    qToBigEndian(h, png.data() + 20);
    // The checksum covers the type and 13 data bytes, 17 bytes from offset 12, and is stored at 12
    // + 17 = 29. With a stale checksum a decoder could refuse the file for that alone, and the
    // size limits would go untested.
    qToBigEndian(PngChunks::crc32(png.mid(12, 17)), png.data() + 29);
    return png;
}

} // namespace

TEST(ImageExport, DefaultNamesWithAFixedClock) {
    QTemporaryDir dir;
    // A suffix needs both the option and a scale above 1. At 1.5 it does appear, but with the
    // fraction dropped, hence @1x.
    const struct {
        bool suffix;
        double scale;
        const char* name;
    } cases[] = {
        {true, 2, "Screenshot 2026-03-04 at 09.05.07@2x"},
        {false, 2, "Screenshot 2026-03-04 at 09.05.07"},
        {true, 1, "Screenshot 2026-03-04 at 09.05.07"},
        {true, 1.5, "Screenshot 2026-03-04 at 09.05.07@1x"},
        {true, 3, "Screenshot 2026-03-04 at 09.05.07@3x"},
    };
    for (const auto& c : cases) {
        const auto defaults = use("png", c.suffix, dir.path());
        EXPECT_EQ(
            ImageExport::defaultBaseName(sample(8, 8, c.scale), "Screenshot", kClock, *defaults),
            c.name);
    }
}

TEST(ImageExport, SavesTwiceInOneSecondWithoutReplacing) {
    QTemporaryDir dir;
    // None of these nested folders exists yet, so the first save has to create the whole path.
    const QString folder = dir.filePath("not/yet/there");
    const auto defaults = use("jpeg", true, folder);
    const ScreenImage image = sample(64, 32, 2);
    QStringList names;
    // The same clock is passed each time, so all three saves want one name and the second and
    // third must count up to (2) and (3).
    for (int i = 0; i < 3; ++i)
        names << QFileInfo(
                     ImageExport::saveToDefaultLocation(image, "Screenshot", *defaults, kClock))
                     .fileName();
    EXPECT_EQ(names, QStringList({"Screenshot 2026-03-04 at 09.05.07@2x.jpg",
                                  "Screenshot 2026-03-04 at 09.05.07@2x (2).jpg",
                                  "Screenshot 2026-03-04 at 09.05.07@2x (3).jpg"}));
    QFile file(QDir(folder).filePath(names[0]));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(2) == QByteArray("\xFF\xD8", 2)); // JPEG data
}

TEST(ImageExport, AsyncSaveRunsOffTheCallingThread) {
    QTemporaryDir dir;
    const auto defaults = use("png", false, dir.path());
    QFuture<QString> future =
        ImageExport::saveToDefaultLocationAsync(sample(32, 32, 1), "Shot", *defaults);
    // result() blocks this thread without running its event loop, so the save has to complete
    // without any help from it. No clock was passed, which is why only the extension is checked.
    const QString path = future.result();
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_TRUE(path.endsWith(".png"));
}

TEST(ImageExport, ResolutionTravelsWithEveryFormat) {
    const ScreenImage image = sample(120, 80, 2);
    for (ImageFormat format : {ImageFormat::png, ImageFormat::jpeg, ImageFormat::heic}) {
        const auto bytes = ImageExport::data(image, format, 0.9);
        ASSERT_TRUE(bytes.has_value()) << toString(format).toStdString();
        // The stored resolution is 72 dpi times the scale, here 144. HEIC is left out of this
        // direct reading; its resolution is checked through the scale that load() returns below.
        if (format != ImageFormat::heic)
            EXPECT_NEAR(dpiOf(*bytes), 144, 0.5);
        const auto loaded = ImageExport::load(*bytes);
        ASSERT_TRUE(loaded.has_value()) << toString(format).toStdString();
        EXPECT_EQ(loaded->scale, 2) << toString(format).toStdString();
        EXPECT_EQ(loaded->image.size(), QSize(120, 80));
        // The bitmap itself keeps the default resolution, so text painted on it keeps size.
        EXPECT_EQ(loaded->image.dotsPerMeterX(),
                  QImage(1, 1, QImage::Format_RGB32).dotsPerMeterX());
    }
    // Qt reads a PNG quality as a compression level: PNG output must not depend on it.
    EXPECT_EQ(ImageExport::data(image, ImageFormat::png, 0.1),
              ImageExport::data(image, ImageFormat::png, 0.9));
}

TEST(ImageExport, ScaleComesOnlyFromAFiniteResolution) {
    // The scale is dpi / 72 rounded to a whole number and held between 1 and 4: 107 / 72 = 1.49
    // gives 1, 108 / 72 = 1.5 gives 2, and 7200 / 72 = 100 is cut to 4. Zero, negative and
    // non-finite values fall back to 1.
    const struct {
        double dpi;
        double scale;
    } cases[] = {{72, 1},  {100, 1},  {107, 1}, {108, 2},  {144, 2},     {200, 3},
                 {288, 4}, {7200, 4}, {0, 1},   {-144, 1}, {qQNaN(), 1}, {qInf(), 1}};
    for (const auto& c : cases)
        EXPECT_EQ(ImageExport::scaleForDpi(c.dpi), c.scale) << c.dpi;

    // A 7200-dpi file loads at scale 4 at most.
    QImage image = sample(16, 16, 1).image;
    // Qt takes dots per metre, so 7200 dpi is 7200 / 0.0254, or 283464 after the cast. The file is
    // saved through QImage directly because the resolution has to be set independently of a
    // ScreenImage scale.
    image.setDotsPerMeterX(int(7200 / 0.0254));
    image.setDotsPerMeterY(int(7200 / 0.0254));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "png"));
    EXPECT_EQ(ImageExport::load(bytes)->scale, 4);
    // 72 dpi and no resolution at all both load at scale 1.
    EXPECT_EQ(ImageExport::load(*ImageExport::data(sample(8, 8, 1), ImageFormat::png, 0.9))->scale,
              1);
}

TEST(ImageExport, OutsideImagesAreDecodedWithinLimits) {
    // The control case: the header is patched with the true size and still loads, so the refusals
    // below come from the claimed sizes and not from the patching itself.
    EXPECT_TRUE(ImageExport::load(pngClaiming(4, 4)).has_value());
    EXPECT_FALSE(ImageExport::load(pngClaiming(40000, 10)).has_value());    // too wide
    EXPECT_FALSE(ImageExport::load(pngClaiming(20000, 20000)).has_value()); // too many pixels
    EXPECT_FALSE(ImageExport::load(QByteArray("not an image")).has_value());
    EXPECT_FALSE(ImageExport::load(QString("/no/such/file.png")).has_value());
    EXPECT_TRUE(ImageExport::thumbnail("/no/such/file.png", 100).isNull());
}

TEST(ImageExport, LoadingIntoASparePictureReusesItsMemory) {
    QTemporaryDir dir;
    const QString path = dir.filePath("frame.png");
    const QImage drawn = sample(64, 48, 1).image;
    ASSERT_TRUE(drawn.save(path));
    // Same size and format, held by nothing else: decoded in place, pixels of the file.
    QImage spare(64, 48, QImage::Format_RGB32);
    // Red differs from the drawn picture, so the later comparison can succeed only if the file's
    // pixels really replaced these.
    spare.fill(Qt::red);
    // The address is taken before the move; finding it again in the result proves that no new
    // pixel buffer was allocated.
    const uchar* memory = spare.constBits();
    // The move matters: passing a copy would leave two owners of the pixels, and the picture would
    // count as shared.
    const auto reused = ImageExport::load(path, std::move(spare));
    ASSERT_TRUE(reused.has_value());
    EXPECT_EQ(reused->image.constBits(), memory);
    EXPECT_EQ(reused->image, drawn);
    EXPECT_EQ(reused->scale, 1);
    // Another size, or a picture still shared, is left alone and the file still reads.
    const QImage small(8, 8, QImage::Format_RGB32);
    QImage shared(64, 48, QImage::Format_RGB32);
    shared.fill(Qt::blue);
    // This second owner makes the blue picture shared. Decoding into its memory would change
    // holder as well, which the blue pixel check after the loop would catch.
    const QImage holder = shared;
    for (const QImage& other : {small, shared}) {
        const auto loaded = ImageExport::load(path, other);
        ASSERT_TRUE(loaded.has_value());
        EXPECT_EQ(loaded->image, drawn);
    }
    EXPECT_EQ(holder.pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_FALSE(ImageExport::load(dir.filePath("none.png"), QImage(64, 48, QImage::Format_RGB32))
                     .has_value());
}

// A known extension, in any letter case, beats the preferred format and leaves the path untouched.
// An unknown or missing one is kept and the preferred format's extension is appended: a.gif with
// JPEG preferred becomes a.gif.jpg.
TEST(ImageExport, ExtensionsChooseTheFormat) {
    const struct {
        const char* path;
        ImageFormat preferred;
        const char* written;
        ImageFormat format;
    } cases[] = {
        {"/x/a.png", ImageFormat::jpeg, "/x/a.png", ImageFormat::png},
        {"/x/a.PNG", ImageFormat::heic, "/x/a.PNG", ImageFormat::png},
        {"/x/a.Jpg", ImageFormat::png, "/x/a.Jpg", ImageFormat::jpeg},
        {"/x/a.jpeg", ImageFormat::png, "/x/a.jpeg", ImageFormat::jpeg},
        {"/x/a.HEIC", ImageFormat::png, "/x/a.HEIC", ImageFormat::heic},
        {"/x/a.heif", ImageFormat::png, "/x/a.heif", ImageFormat::heic},
        {"/x/a.bmp", ImageFormat::png, "/x/a.bmp.png", ImageFormat::png},
        {"/x/a.gif", ImageFormat::jpeg, "/x/a.gif.jpg", ImageFormat::jpeg},
        {"/x/a", ImageFormat::heic, "/x/a.heic", ImageFormat::heic},
    };
    for (const auto& c : cases) {
        const auto t = ImageExport::targetFor(c.path, c.preferred);
        EXPECT_EQ(t.path, c.written) << c.path;
        EXPECT_EQ(t.format, c.format) << c.path;
    }
}

TEST(ImageExport, WriteToReplacesOnlyChosenNames) {
    QTemporaryDir dir;
    const ScreenImage image = sample(20, 20, 1);
    const QString chosen = dir.filePath("shot.jpeg");
    // The .jpeg name overrides the PNG passed as the preferred format.
    EXPECT_EQ(ImageExport::writeTo(image, chosen, ImageFormat::png), chosen);
    EXPECT_EQ(ImageExport::writeTo(image, chosen, ImageFormat::png), chosen); // replaced
    EXPECT_EQ(QImageReader(chosen).format(), "jpeg");
    // An appended extension never replaces a file that already has that name.
    QFile existing(dir.filePath("shot.bmp.png"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("keep");
    existing.close();
    // The requested shot.bmp would become shot.bmp.png, which is taken, so the counter goes in
    // before the appended extension.
    EXPECT_EQ(ImageExport::writeTo(image, dir.filePath("shot.bmp"), ImageFormat::png),
              dir.filePath("shot.bmp (2).png"));
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), "keep");
}

TEST(ImageExport, DragFilesArePrivateUniqueAndExpire) {
    QTemporaryDir dir;
    const auto defaults = use("jpeg", false, dir.path());
    const ScreenImage image = sample(20, 20, 1);
    const auto first = ImageExport::temporaryFile(image, "Screenshot", *defaults, kClock);
    // This overload gets no clock and uses the current time, so its name differs from the fixed
    // one of the first file.
    const auto second = ImageExport::temporaryFileAsync(image, "Screenshot", *defaults).result();
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    EXPECT_TRUE(first->endsWith("Screenshot 2026-03-04 at 09.05.07.png")); // always PNG
    EXPECT_EQ(QFileInfo(*first).absolutePath(), ImageExport::dragFolder());
    EXPECT_TRUE(ImageExport::dragFolder().startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR")));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(*first).constData(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner
    // alone, plus search permission on the folder checked next.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(QFile::encodeName(ImageExport::dragFolder()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Same name again in the same second: a new file, never the old one replaced.
    const auto third = ImageExport::temporaryFile(image, "Screenshot", *defaults, kClock);
    ASSERT_TRUE(third);
    EXPECT_TRUE(third->endsWith("09.05.07 (2).png"));

    // QFile can change a file's time only while it is open. Moving the modification time back two
    // days makes the first file stale, while the second, just written, has to survive the cleanup.
    QFile old(*first);
    ASSERT_TRUE(old.open(QIODevice::ReadWrite));
    old.setFileTime(QDateTime::currentDateTime().addDays(-2), QFileDevice::FileModificationTime);
    old.close();
    ImageExport::removeStaleDragFiles();
    EXPECT_FALSE(QFileInfo::exists(*first));
    EXPECT_TRUE(QFileInfo::exists(*second));
}

TEST(ImageExport, ThumbnailsKeepAspectWithinTheLimit) {
    QTemporaryDir dir;
    const ScreenImage image = sample(400, 200, 1);
    const QString png = ImageExport::writeTo(image, dir.filePath("t.png"), ImageFormat::png);
    const QString heic = ImageExport::writeTo(image, dir.filePath("t.heic"), ImageFormat::png);
    // The longer side is fitted to the limit: 400 to 100 is a factor of 1/4, so 200 becomes 50.
    EXPECT_EQ(ImageExport::thumbnail(png, 100).size(), QSize(100, 50));
    EXPECT_EQ(ImageExport::thumbnail(heic, 100).size(), QSize(100, 50));
    EXPECT_EQ(ImageExport::thumbnail(png, 1000).size(), QSize(400, 200)); // never enlarged
    const auto loaded = ImageExport::load(heic);
    ASSERT_TRUE(loaded);
    // This point is right of the gradient, which ends at x = 133, and far above the vertically
    // centred text, so it shows the background's red of 240. The tolerance of 8 allows for lossy
    // HEIC coding.
    const QColor c = loaded->image.pixelColor(300, 10);
    EXPECT_NEAR(c.red(), 240, 8);
}

TEST(ImageExport, ClipboardGetsImageAndPngWithResolution) {
    // The clipboard is set back on this thread: keep its event loop running meanwhile.
    QFuture<void> copied = ImageExport::copyToPasteboard(sample(40, 30, 2));
    // After ten seconds the loop gives up, so a copy that stalls fails the assertion below instead
    // of hanging the run.
    QDeadlineTimer deadline(10000);
    while (!copied.isFinished() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(copied.isFinished());
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(mime);
    ASSERT_TRUE(mime->hasFormat("image/png"));
    EXPECT_NEAR(dpiOf(mime->data("image/png")), 144, 0.5);
    EXPECT_TRUE(mime->hasImage());
}
