/*
 * Runs ffprobe on a movie and turns its text output into one record per stream, which tests can
 * then filter by type. Both steps work on plain values, and a movie that cannot be read simply
 * yields no streams.
 */
#pragma once

#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

// What ffprobe reads of a movie's streams, frames counted by decoding.
struct MovieStream {
    QString type;  // "video", "audio"
    QString codec; // "h264", "hevc", "aac"
    QString tag;   // "avc1", "hvc1", "mp4a"
    int width = 0;
    int height = 0;
    int frames = 0; // decoded frames (video) or packets read
    double duration = 0;
};

inline QList<MovieStream> probeStreams(const QString& path) {
    QProcess p;
    // nk=0 keeps the keys, so a line reads like "codec_type=video,width=640" and the parser
    // depends on neither the order nor the presence of a field. Counting frames decodes the whole
    // movie, hence the long timeout below.
    p.start("ffprobe", {"-v", "error", "-count_frames", "-show_entries",
                        "stream=codec_type,codec_name,codec_tag_string,width,height,"
                        "nb_read_frames,duration",
                        "-of", "csv=p=0:nk=0", path});
    p.waitForFinished(120000);
    QList<MovieStream> streams;
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n')) {
        if (line.trimmed().isEmpty())
            continue;
        MovieStream s;
        for (const QString& field : line.split(',')) {
            const qsizetype eq = field.indexOf('=');
            // Skips pieces without a key; fields that are absent or not numeric, such as "N/A",
            // leave or give 0.
            if (eq <= 0)
                continue;
            const QString key = field.left(eq), value = field.mid(eq + 1).trimmed();
            if (key == "codec_type")
                s.type = value;
            else if (key == "codec_name")
                s.codec = value;
            else if (key == "codec_tag_string")
                s.tag = value;
            else if (key == "width")
                s.width = value.toInt();
            else if (key == "height")
                s.height = value.toInt();
            else if (key == "nb_read_frames")
                s.frames = value.toInt();
            else if (key == "duration")
                s.duration = value.toDouble();
        }
        streams.append(s);
    }
    return streams;
}

// Keeps the order of `all`; the result is empty when no stream has that type.
inline QList<MovieStream> streamsOf(const QList<MovieStream>& all, const QString& type) {
    QList<MovieStream> picked;
    for (const MovieStream& s : all)
        if (s.type == type)
            picked.append(s);
    return picked;
}
