#include "platform/imaging/PngEncoder.h"

#include <QColorSpace>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent>
#include <QtEndian>
#include <algorithm>
#include <climits>
#include <cstring>
#include <initializer_list>
#include <vector>
#include <zlib.h>

namespace PngEncoder {

namespace {

// Strips below this many raw bytes are not worth a thread; one strip's deflated output must
// also fit one chunk (under 2 GB), which the upper bound keeps far away.
constexpr qsizetype kMinStripBytes = 256 * 1024;
constexpr qsizetype kMaxStripBytes = 64 * 1024 * 1024;
// Rows are deflated in batches of about this many bytes.
constexpr qsizetype kBatchBytes = 64 * 1024;
constexpr int kLevel = 1;
// The PNG filter type "Up": each byte minus the byte above it.
constexpr uchar kFilterUp = 2;

// The encoder's own threads, so that strips never queue behind unrelated pool work.
QThreadPool& stripPool() {
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
        return p;
    }();
    return *pool;
}

struct Source {
    QImage image; // Format_RGB32 or Format_ARGB32
    int channels; // 3 or 4
    qsizetype rowBytes;
};

void packRow(const Source& source, int y, uchar* out) {
    const auto* px = reinterpret_cast<const QRgb*>(source.image.constScanLine(y));
    const int width = source.image.width();
    if (source.channels == 3) {
        for (int x = 0; x < width; ++x, out += 3) {
            out[0] = uchar(qRed(px[x]));
            out[1] = uchar(qGreen(px[x]));
            out[2] = uchar(qBlue(px[x]));
        }
    } else {
        for (int x = 0; x < width; ++x, out += 4) {
            out[0] = uchar(qRed(px[x]));
            out[1] = uchar(qGreen(px[x]));
            out[2] = uchar(qBlue(px[x]));
            out[3] = uchar(qAlpha(px[x]));
        }
    }
}

// One strip of rows, deflated as raw deflate data that ends on a byte boundary (a full
// flush), or with the final block for the last strip.
struct Strip {
    QByteArray deflated;
    uLong adler = 1; // of the filtered bytes, as zlib's trailer wants
    qsizetype rawBytes = 0;
    bool ok = false;
};

qsizetype produced(const z_stream& z, const QByteArray& out) {
    return reinterpret_cast<const char*>(z.next_out) - out.constData();
}

// Runs deflate until the input is used up (and, for Z_FINISH, the stream has ended),
// growing the output as needed.
bool pump(z_stream& z, QByteArray& out, int flush) {
    for (;;) {
        if (z.avail_out == 0) {
            const qsizetype used = produced(z, out);
            out.resize(out.size() + std::max<qsizetype>(out.size() / 2, 4096));
            z.next_out = reinterpret_cast<Bytef*>(out.data() + used);
            z.avail_out = uInt(std::min<qsizetype>(out.size() - used, UINT_MAX));
        }
        const int result = deflate(&z, flush);
        if (result == Z_STREAM_END)
            return true;
        if (result != Z_OK && result != Z_BUF_ERROR)
            return false;
        if (flush != Z_FINISH && z.avail_in == 0 && z.avail_out != 0)
            return true;
    }
}

Strip deflateStrip(const Source& source, int firstRow, int endRow, bool last) {
    Strip strip;
    z_stream z{};
    if (deflateInit2(&z, kLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return strip;
    const qsizetype lineBytes = source.rowBytes + 1;
    strip.rawBytes = lineBytes * (endRow - firstRow);
    strip.deflated.resize(qsizetype(deflateBound(&z, uLong(strip.rawBytes))) + 64);
    z.next_out = reinterpret_cast<Bytef*>(strip.deflated.data());
    z.avail_out = uInt(std::min<qsizetype>(strip.deflated.size(), UINT_MAX));

    // "Up" needs the unfiltered row above, also across the strip's top edge.
    std::vector<uchar> above(size_t(source.rowBytes), 0), row(size_t(source.rowBytes));
    if (firstRow > 0)
        packRow(source, firstRow - 1, above.data());
    const int batchRows = int(std::max<qsizetype>(1, kBatchBytes / lineBytes));
    std::vector<uchar> batch(size_t(lineBytes) * size_t(batchRows));
    bool ok = true;
    for (int y = firstRow; y < endRow && ok;) {
        const int rows = std::min(batchRows, endRow - y);
        uchar* line = batch.data();
        for (int r = 0; r < rows; ++r, ++y, line += lineBytes) {
            packRow(source, y, row.data());
            line[0] = kFilterUp;
            for (qsizetype i = 0; i < source.rowBytes; ++i)
                line[i + 1] = uchar(row[size_t(i)] - above[size_t(i)]);
            above.swap(row);
        }
        const auto bytes = uInt(lineBytes * rows);
        strip.adler = adler32(strip.adler, batch.data(), bytes);
        z.next_in = batch.data();
        z.avail_in = bytes;
        ok = pump(z, strip.deflated, Z_NO_FLUSH);
    }
    ok = ok && pump(z, strip.deflated, last ? Z_FINISH : Z_FULL_FLUSH);
    strip.deflated.resize(produced(z, strip.deflated));
    deflateEnd(&z);
    strip.ok = ok;
    return strip;
}

void appendBigEndian(QByteArray& out, quint32 value) {
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

// One chunk whose data is the pieces in order.
void appendChunk(QByteArray& out, const char type[4],
                 std::initializer_list<QByteArrayView> pieces) {
    qsizetype length = 0;
    for (const QByteArrayView& piece : pieces)
        length += piece.size();
    appendBigEndian(out, quint32(length));
    const qsizetype start = out.size();
    out.append(type, 4);
    for (const QByteArrayView& piece : pieces)
        out.append(piece.data(), piece.size());
    const uLong crc = crc32_z(0, reinterpret_cast<const Bytef*>(out.constData() + start),
                              size_t(out.size() - start));
    appendBigEndian(out, quint32(crc));
}

QByteArray header(const Source& source) {
    QByteArray data;
    appendBigEndian(data, quint32(source.image.width()));
    appendBigEndian(data, quint32(source.image.height()));
    const char rest[] = {8, char(source.channels == 4 ? 6 : 2), 0, 0, 0};
    data.append(rest, sizeof rest);
    return data;
}

// A profile name is 1–79 printable Latin-1 characters; the colour space's description
// when it is one, else a neutral name.
QByteArray profileName(const QColorSpace& space) {
    const QString description = space.description().trimmed();
    const QByteArray latin1 = description.toLatin1();
    const bool printable = std::all_of(latin1.begin(), latin1.end(), [](char c) {
        const auto u = uchar(c);
        return (u >= 32 && u <= 126) || u >= 161;
    });
    if (latin1.isEmpty() || latin1.size() > 79 || !printable || latin1.contains("  ") ||
        QString::fromLatin1(latin1) != description)
        return QByteArrayLiteral("ICC profile");
    return latin1;
}

// The iCCP chunk's data, empty when the image has no colour space to record.
QByteArray colourProfile(const QImage& image) {
    const QColorSpace space = image.colorSpace();
    if (!space.isValid())
        return {};
    const QByteArray icc = space.iccProfile();
    if (icc.isEmpty())
        return {};
    QByteArray packed(qsizetype(compressBound(uLong(icc.size()))), Qt::Uninitialized);
    auto packedSize = uLongf(packed.size());
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                  reinterpret_cast<const Bytef*>(icc.constData()), uLong(icc.size()),
                  Z_DEFAULT_COMPRESSION) != Z_OK)
        return {};
    packed.resize(qsizetype(packedSize));
    return profileName(space) + QByteArray(2, '\0') + packed; // separator, method 0
}

} // namespace

bool supports(const QImage& image) {
    if (image.isNull() || !image.textKeys().isEmpty())
        return false;
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGB888:
    case QImage::Format_BGR888:
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBA8888_Premultiplied:
        return true;
    default:
        return false;
    }
}

std::optional<QByteArray> encode(const QImage& image, int dotsPerMeterX, int dotsPerMeterY) {
    if (!supports(image))
        return std::nullopt;
    const bool alpha = image.hasAlphaChannel();
    const QImage::Format packed = alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    Source source{image.format() == packed ? image : image.convertToFormat(packed), alpha ? 4 : 3,
                  0};
    // The conversion gives a null image when memory runs short: an error, not zero strips.
    if (source.image.isNull() || source.image.height() < 1)
        return std::nullopt;
    source.rowBytes = qsizetype(source.channels) * source.image.width();

    // Equal strips of whole rows: enough to keep every thread busy, few enough that each
    // is worth one.
    const int height = source.image.height();
    const qsizetype rawBytes = (source.rowBytes + 1) * height;
    const int threads = stripPool().maxThreadCount() + 1;
    qsizetype count = std::clamp<qsizetype>(rawBytes / kMinStripBytes, 1, threads);
    count = std::max(count, (rawBytes + kMaxStripBytes - 1) / kMaxStripBytes);
    count = std::min<qsizetype>(count, height);
    const auto rowsAt = [&](qsizetype i) { return int(height * i / count); };

    // The caller deflates the first strip while the pool does the rest.
    std::vector<QFuture<Strip>> others;
    for (qsizetype i = 1; i < count; ++i)
        others.push_back(QtConcurrent::run(&stripPool(), [&source, &rowsAt, i, count] {
            return deflateStrip(source, rowsAt(i), rowsAt(i + 1), i + 1 == count);
        }));
    std::vector<Strip> strips;
    strips.push_back(deflateStrip(source, 0, rowsAt(1), count == 1));
    for (QFuture<Strip>& future : others)
        strips.push_back(future.result());

    qsizetype total = 0;
    uLong adler = 1;
    for (const Strip& strip : strips) {
        if (!strip.ok)
            return std::nullopt;
        total += strip.deflated.size() + 12;
        adler = adler32_combine(adler, strip.adler, z_off_t(strip.rawBytes));
    }

    QByteArray png;
    png.reserve(total + 1024);
    png.append("\x89PNG\r\n\x1a\n", 8);
    appendChunk(png, "IHDR", {header(source)});
    if (const QByteArray profile = colourProfile(image); !profile.isEmpty())
        appendChunk(png, "iCCP", {profile});
    if (dotsPerMeterX > 0 && dotsPerMeterY > 0) {
        QByteArray physical;
        appendBigEndian(physical, quint32(dotsPerMeterX));
        appendBigEndian(physical, quint32(dotsPerMeterY));
        physical.append('\1'); // unit: metre
        appendChunk(png, "pHYs", {physical});
    }
    // One IDAT per strip: the zlib header (deflate, 32 KB window, fastest level) before the
    // first, the Adler-32 of all filtered bytes after the last.
    QByteArray trailer;
    appendBigEndian(trailer, quint32(adler));
    for (size_t i = 0; i < strips.size(); ++i) {
        const QByteArrayView head = i == 0 ? QByteArrayView("\x78\x01", 2) : QByteArrayView();
        const QByteArrayView tail =
            i + 1 == strips.size() ? QByteArrayView(trailer) : QByteArrayView();
        appendChunk(png, "IDAT", {head, QByteArrayView(strips[i].deflated), tail});
    }
    appendChunk(png, "IEND", {});
    return png;
}

} // namespace PngEncoder
