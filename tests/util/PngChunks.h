#pragma once

// Reading PNG files chunk by chunk, for tests that check what an encoder wrote.
#include <QByteArray>
#include <QList>
#include <QtEndian>

namespace PngChunks {

inline quint32 crc32(const QByteArray& data) {
    quint32 crc = 0xFFFFFFFF;
    for (char ch : data) {
        crc ^= uchar(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

struct Chunk {
    QByteArray type;
    QByteArray data;
    bool crcMatches = false;
};

// The chunks after the signature, in order; empty when the signature is wrong or a chunk
// runs past the end.
inline QList<Chunk> read(const QByteArray& png) {
    if (!png.startsWith(QByteArray("\x89PNG\r\n\x1a\n", 8)))
        return {};
    QList<Chunk> chunks;
    qsizetype at = 8;
    while (at + 12 <= png.size()) {
        const qsizetype length = qFromBigEndian<quint32>(png.constData() + at);
        if (at + 12 + length > png.size())
            return {};
        Chunk chunk{png.mid(at + 4, 4), png.mid(at + 8, length), false};
        chunk.crcMatches = crc32(png.mid(at + 4, 4 + length)) ==
                           qFromBigEndian<quint32>(png.constData() + at + 8 + length);
        chunks.append(chunk);
        at += 12 + length;
    }
    return at == png.size() ? chunks : QList<Chunk>();
}

} // namespace PngChunks
