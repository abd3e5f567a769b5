/*
 * Writes a recorded pointer track to JSON, reads it back, and works out where the pointer was at a
 * given time. Saving runs from toJson() to an atomic write under a name derived from the video's;
 * loading reads a size-limited file and hands it to fromJson(). Both directions flip the region
 * against the primary output's frame, so it comes back unchanged only when that frame is the same
 * both times. Decoding errors travel as exceptions and become an empty result in load().
 */
#include "recording/core/CursorTrack.h"

#include "util/DecodingError.h"
#include "util/FileUtil.h"
#include "util/JsonFields.h"
#include "util/OrderedJson.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace {

// JSON has no notation for NaN or infinity, so toJson() puts every sample and click through this
// before it builds anything.
bool isFiniteSample(const CursorTrack::Sample& s) {
    return std::isfinite(s.t) && std::isfinite(s.x) && std::isfinite(s.y);
}

QJsonArray samplesJson(const QList<CursorTrack::Sample>& list) {
    QJsonArray out;
    for (const CursorTrack::Sample& s : list)
        out.append(QJsonObject{{"t", s.t}, {"x", s.x}, {"y", s.y}}); // t, x, y: sorted already
    return out;
}

// Entries keep the file's order and are not sorted here; position() needs the samples by
// increasing t.
QList<CursorTrack::Sample> samplesFrom(const QJsonValue& value) {
    QList<CursorTrack::Sample> out;
    const QJsonArray array = JsonFields::array(value);
    out.reserve(array.size());
    for (const QJsonValue& item : array) {
        const QJsonObject o = JsonFields::object(item);
        out.append({JsonFields::number(JsonFields::required(o, "t")),
                    JsonFields::number(JsonFields::required(o, "x")),
                    JsonFields::number(JsonFields::required(o, "y"))});
    }
    return out;
}

// The file's y axis grows upwards from the primary output's bottom edge; Qt's grows
// downwards from the top of the virtual screen. The same flip maps both ways.
QRectF flipped(const QRectF& r, const QRectF& primary) {
    // With a primary frame of 1920 x 1080 at (0, 0), a region at y 100 and 300 high gets 1080 -
    // 100 - 300 = 680, the gap between its bottom edge and the primary's.
    return QRectF(r.x() - primary.x(), primary.y() + primary.height() - r.y() - r.height(),
                  r.width(), r.height());
}

// The y formula undoes itself (1080 - 680 - 300 = 100 again); only x needs the opposite sign.
QRectF unflipped(const QRectF& r, const QRectF& primary) {
    return QRectF(r.x() + primary.x(), primary.y() + primary.height() - r.y() - r.height(),
                  r.width(), r.height());
}

} // namespace

std::optional<QPointF> CursorTrack::position(double t) const {
    const qsizetype n = samples.size();
    if (n == 0)
        return std::nullopt;
    if (t <= samples.first().t)
        return QPointF(samples.first().x, samples.first().y);
    if (t >= samples.last().t)
        return QPointF(samples.last().x, samples.last().y);
    qsizetype lo = 0;
    qsizetype hi = n - 1;
    // Keeps samples[lo].t <= t < samples[hi].t until the two are neighbours. For times 0, 1, 1, 2
    // and t = 1, lo moves to 1 and then 2, so the later of the equal samples wins.
    while (hi - lo > 1) {
        const qsizetype mid = (lo + hi) / 2;
        if (t >= samples[mid].t)
            lo = mid;
        else
            hi = mid;
    }
    const Sample& a = samples[lo];
    const Sample& b = samples[hi];
    // The fraction of the way from a to b: between 1.0 and 1.5, t = 1.1 gives 0.2. The floor keeps
    // the divisor away from zero when two samples nearly coincide.
    const double f = (t - a.t) / std::max(b.t - a.t, 0.000001);
    return QPointF(a.x + f * (b.x - a.x), a.y + f * (b.y - a.y));
}

QString CursorTrack::fileFor(const QString& videoPath) {
    const QFileInfo info(videoPath);
    QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    // A dot in first place is part of the name: ".mp4" stays whole, while "clip.final.mp4" becomes
    // "clip.final".
    if (dot > 0)
        name.truncate(dot);
    // Cut from the path as given, so a relative path stays relative and a bare file name gets no
    // folder.
    const QString folder = videoPath.left(videoPath.size() - info.fileName().size());
    return folder + name + QStringLiteral(".cursor.json");
}

std::optional<QByteArray> CursorTrack::toJson(const QRectF& primaryFrame) const {
    const QRectF r = flipped(region, primaryFrame);
    const bool regionFinite = std::isfinite(r.x()) && std::isfinite(r.y()) &&
                              std::isfinite(r.width()) && std::isfinite(r.height());
    // Fractions of a region with no width or height are infinite or NaN, and this is where such a
    // track is turned away.
    if (!regionFinite || !std::all_of(samples.begin(), samples.end(), isFiniteSample) ||
        !std::all_of(clicks.begin(), clicks.end(), isFiniteSample))
        return std::nullopt;
    if (keys && !std::all_of(keys->begin(), keys->end(), [](double k) { return std::isfinite(k); }))
        return std::nullopt;

    OrderedJson json;
    json.add("region", QJsonArray{QJsonArray{r.x(), r.y()}, QJsonArray{r.width(), r.height()}});
    json.add("samples", samplesJson(samples));
    json.add("clicks", samplesJson(clicks));
    json.add("cursorHidden", cursorHidden);
    if (keys) {
        QJsonArray list;
        for (double k : *keys)
            list.append(k);
        json.add("keys", list);
    }
    return json.toJson();
}

CursorTrack CursorTrack::fromJson(const QByteArray& bytes, const QRectF& primaryFrame) {
    const QJsonObject o = JsonFields::parseObject(bytes);
    CursorTrack track;
    const QJsonArray region = JsonFields::array(JsonFields::required(o, "region"));
    if (region.size() != 2)
        throw DecodingError(QStringLiteral("A rectangle needs an origin and a size."));
    const QPointF origin = JsonFields::point(region[0]);
    const QPointF size = JsonFields::point(region[1]);
    track.region = unflipped(QRectF(origin.x(), origin.y(), size.x(), size.y()), primaryFrame);
    track.samples = samplesFrom(JsonFields::required(o, "samples"));
    track.clicks = samplesFrom(JsonFields::required(o, "clicks"));
    track.cursorHidden = JsonFields::boolean(JsonFields::required(o, "cursorHidden"));
    if (const auto keys = JsonFields::optional(o, "keys")) {
        QList<double> list;
        for (const QJsonValue& k : JsonFields::array(*keys))
            list.append(JsonFields::number(k));
        track.keys = list;
    }
    return track;
}

bool CursorTrack::save(const QString& videoPath) const {
    const auto bytes = toJson(primaryFrame());
    // A track that gives no JSON never reaches the writer.
    return bytes && FileUtil::writeAtomically(fileFor(videoPath), *bytes, nullptr, 0600);
}

std::optional<CursorTrack> CursorTrack::load(const QString& cursorFilePath) {
    const auto bytes = FileUtil::readRegularFile(cursorFilePath, kMaxFileBytes);
    if (!bytes)
        return std::nullopt;
    try {
        return fromJson(*bytes, primaryFrame());
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

QRectF CursorTrack::primaryFrame() {
    // Screens exist only under a QGuiApplication. The flip still reverses with an empty frame: y
    // 100, height 300 becomes -400, then 100 again.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return QRectF();
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? QRectF(screen->geometry()) : QRectF();
}
