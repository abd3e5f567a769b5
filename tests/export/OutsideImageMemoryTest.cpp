// Tiny files that claim huge images: each is decoded in a child process (the image load
// driver) that reports how much its peak memory grew, so that one case cannot hide another.
#include "support/TestPaths.h"
#include "util/PngChunks.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>
#include <algorithm>
#include <gtest/gtest.h>
#include <zlib.h>

namespace {

QByteArray chunk(const QByteArray& type, const QByteArray& data, quint32 claimed) {
    QByteArray out(4, '\0');
    qToBigEndian(claimed, out.data());
    out += type + data;
    QByteArray crc(4, '\0');
    qToBigEndian(PngChunks::crc32(type + data), crc.data());
    return out + crc;
}

QByteArray header(quint32 w, quint32 h) {
    QByteArray ihdr(13, '\0');
    qToBigEndian(w, ihdr.data());
    qToBigEndian(h, ihdr.data() + 4);
    ihdr[8] = 8; // bit depth
    ihdr[9] = 2; // RGB
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr, 13);
}

// A real side × side RGB PNG of one colour, deflated row by row without holding the pixels.
QByteArray flatPng(int side) {
    z_stream z{};
    deflateInit(&z, Z_BEST_SPEED);
    const QByteArray row = QByteArray(1, '\0') + QByteArray(qsizetype(side) * 3, '\x40');
    QByteArray deflated;
    QByteArray buffer(1 << 16, '\0');
    for (int y = 0; y < side; ++y) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(row.constData()));
        z.avail_in = uInt(row.size());
        const int flush = y + 1 == side ? Z_FINISH : Z_NO_FLUSH;
        do {
            z.next_out = reinterpret_cast<Bytef*>(buffer.data());
            z.avail_out = uInt(buffer.size());
            deflate(&z, flush);
            deflated.append(buffer.constData(), buffer.size() - qsizetype(z.avail_out));
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    return header(side, side) + chunk("IDAT", deflated, quint32(deflated.size())) +
           chunk("IEND", {}, 0);
}

struct Loaded {
    bool finished = false;
    qint64 grewKb = -1;
    QString result;
};

Loaded loadInChild(const QString& path) {
    QProcess child;
    child.start(TestPaths::driverDir() + "/driver_ImageLoadDriver", {path});
    Loaded loaded;
    loaded.finished = child.waitForFinished(60000) && child.exitStatus() == QProcess::NormalExit;
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    const auto match = QRegularExpression(R"(grew-kb (\d+) result (\S+))").match(out);
    if (match.hasMatch()) {
        loaded.grewKb = match.captured(1).toLongLong();
        loaded.result = match.captured(2);
    }
    return loaded;
}

} // namespace

TEST(OutsideImageMemory, TinyFilesClaimingHugeImagesStayWithinTheirBudget) {
    QTemporaryDir dir;
    // 141 bytes: a chunk whose length claims 0x7ffffff0 bytes.
    QByteArray hugeChunk = header(4, 4);
    hugeChunk += chunk("zTXt", QByteArray(141 - hugeChunk.size() - 12, 'x'), 0x7ffffff0);
    ASSERT_EQ(hugeChunk.size(), 141);
    // 122 bytes: a drawing declaring 12000 × 12000.
    const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"12000\" "
                           "height=\"12000\"><rect width=\"9\" height=\"9\"/></svg>";
    const struct {
        const char* name;
        QByteArray bytes;
        const char* result; // "error", or the decoded size
        qint64 decodedKb;
    } cases[] = {
        {"huge-chunk.png", hugeChunk, "error", 0},
        {"big.svg", svg, "4096x4096", 4096LL * 4096 * 4 / 1024},
        {"real-12000.png", flatPng(12000), "12000x12000", 12000LL * 12000 * 4 / 1024},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(c.name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        const Loaded loaded = loadInChild(path);
        ASSERT_TRUE(loaded.finished) << c.name;
        EXPECT_EQ(loaded.result, c.result) << c.name;
        // A little room for the decoder's own buffers when nothing is decoded.
        const qint64 budgetKb = std::max<qint64>(4 * c.decodedKb, 32 * 1024);
        EXPECT_LT(loaded.grewKb, budgetKb) << c.name;
        EXPECT_LT(loaded.grewKb, 1024 * 1024) << c.name << ": over 1 GB";
    }
}
