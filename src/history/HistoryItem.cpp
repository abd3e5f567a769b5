/*
 * Converts one library entry to compact JSON text and back. appendJson() drives a small writer
 * that appends straight to the caller's buffer, which keeps the key order in its hands. fromJson()
 * checks the required keys first, then the optional ones, and gives up the whole entry as soon as
 * one group fails. Keys it does not recognise travel in otherFields and come out again on writing.
 * Dates are read in more forms than the one they are written in.
 */
#include "history/HistoryItem.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>
#include <cmath>

namespace {

std::optional<QString> requiredString(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isString())
        return std::nullopt;
    return v.toString();
}

std::optional<qint64> requiredInteger(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    // JSON numbers are examined as doubles, so a fraction such as 3.5 is refused here while 3.0
    // passes. The limit is 2^53, beyond which a double can no longer tell neighbouring integers
    // apart.
    if (d != std::trunc(d) || std::abs(d) > 9.007199254740992e15)
        return std::nullopt;
    return v.toInteger(static_cast<qint64>(d));
}

// Reads an optional key: absent or null leaves `out` unset; a wrong type fails the entry.
template <typename T, typename Convert>
bool optionalValue(const QJsonObject& o, const char* key, std::optional<T>& out, Convert convert) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return true;
    std::optional<T> value = convert(v);
    if (!value)
        return false;
    out = std::move(value);
    return true;
}

std::optional<QString> asString(const QJsonValue& v) {
    return v.isString() ? std::optional<QString>(v.toString()) : std::nullopt;
}
std::optional<bool> asBool(const QJsonValue& v) {
    return v.isBool() ? std::optional<bool>(v.toBool()) : std::nullopt;
}
std::optional<double> asDouble(const QJsonValue& v) {
    return v.isDouble() ? std::optional<double>(v.toDouble()) : std::nullopt;
}
std::optional<QStringList> asStringList(const QJsonValue& v) {
    if (!v.isArray())
        return std::nullopt;
    QStringList list;
    for (const QJsonValue& e : v.toArray()) {
        // One element of another type fails the whole list, and with it the entry, rather than
        // shortening the tags unnoticed.
        if (!e.isString())
            return std::nullopt;
        list.append(e.toString());
    }
    return list;
}
std::optional<QString> asPlainFileName(const QJsonValue& v) {
    // Held to the same rule as the required fileName, so neither can point outside the library
    // folder.
    if (!v.isString() || !HistoryItem::isPlainFileName(v.toString()))
        return std::nullopt;
    return v.toString();
}

// Compact JSON for one object with its keys in the order they are written.
class JsonObjectWriter {
public:
    explicit JsonObjectWriter(QByteArray& out)
        : out_(out) {
        out_.append('{');
    }
    void string(const char* key, const QString& value) {
        this->key(key);
        appendString(value);
    }
    void integer(const char* key, qint64 value) {
        this->key(key);
        out_.append(QByteArray::number(value));
    }
    void number(const char* key, double value) {
        this->key(key);
        // Shortest digits that read back as the same double, so 0.1 stays 0.1 across rewrites. The
        // value must be finite, since text such as nan or inf is not JSON; appendJson() sees to
        // that.
        out_.append(QByteArray::number(value, 'g', QLocale::FloatingPointShortest));
    }
    void boolean(const char* key, bool value) {
        this->key(key);
        out_.append(value ? "true" : "false");
    }
    void strings(const char* key, const QStringList& values) {
        this->key(key);
        out_.append('[');
        for (qsizetype i = 0; i < values.size(); ++i) {
            if (i)
                out_.append(',');
            appendString(values[i]);
        }
        out_.append(']');
    }
    // A key and value kept as read; the key is escaped like any string.
    void value(const QString& name, const QJsonValue& value) {
        if (!first_)
            out_.append(',');
        first_ = false;
        appendString(name);
        out_.append(':');
        QJsonArray wrapped{value}; // QJsonDocument writes arrays and objects only
        const QByteArray json = QJsonDocument(wrapped).toJson(QJsonDocument::Compact);
        // Strips the brackets of the wrapping array: the number 5 comes out as [5] and is appended
        // as 5.
        out_.append(json.mid(1, json.size() - 2));
    }
    void finish() { out_.append('}'); }

private:
    void key(const char* name) {
        if (!first_)
            out_.append(',');
        first_ = false;
        // The name goes out unescaped, which holds as long as callers pass plain literals; names
        // read from a file go through value().
        out_.append('"').append(name).append("\":");
    }
    // Copies runs of plain bytes whole and escapes only quotes, backslashes and controls.
    void appendString(const QString& value) {
        const QByteArray utf8 = value.toUtf8();
        const char* p = utf8.constData();
        const qsizetype n = utf8.size();
        out_.append('"');
        qsizetype run = 0;
        for (qsizetype i = 0; i < n; ++i) {
            // Unsigned, so the bytes of multi-byte UTF-8 characters count as 0x80 and above and
            // pass as plain; as negative signed chars they would compare below 0x20.
            const auto c = static_cast<unsigned char>(p[i]);
            if (c >= 0x20 && c != '"' && c != '\\')
                continue;
            // run marks the first byte not yet copied. For a"b the quote at index 1 flushes a, run
            // becomes 2, the escape is added, and the copy after the loop appends b.
            out_.append(p + run, i - run);
            run = i + 1;
            switch (c) {
            case '"':
                out_.append("\\\"");
                break;
            case '\\':
                out_.append("\\\\");
                break;
            case '\n':
                out_.append("\\n");
                break;
            case '\r':
                out_.append("\\r");
                break;
            case '\t':
                out_.append("\\t");
                break;
            default: {
                static const char hex[] = "0123456789abcdef";
                const char escaped[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
                out_.append(escaped, sizeof escaped);
            }
            }
        }
        out_.append(p + run, n - run);
        out_.append('"');
    }

    QByteArray& out_;
    bool first_ = true;
};

} // namespace

QString HistoryItem::formatDate(const QDateTime& date) {
    // Converted to UTC first because the quoted T and Z are literal text: without it a local time
    // would be labelled as UTC.
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

std::optional<QDateTime> HistoryItem::parseDate(const QString& text) {
    static const QRegularExpression form(
        QStringLiteral("^(\\d{4}-\\d{2}-\\d{2})[Tt](\\d{2}:\\d{2}:\\d{2})(?:\\.(\\d{1,9}))?"
                       "(?:([Zz])|([+-])(\\d{2}):(\\d{2}))$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    // The pattern checks digits and separators; these calls reject what it lets through, such as
    // month 13 or the time 23:59:60.
    const QDate day = QDate::fromString(m.captured(1), Qt::ISODate);
    const QTime time = QTime::fromString(m.captured(2), QStringLiteral("HH:mm:ss"));
    if (!day.isValid() || !time.isValid())
        return std::nullopt;
    QDateTime result(day, time, Qt::UTC);
    // The fraction is cut or padded to three digits before it is read as milliseconds: .5 becomes
    // 500 and .123456 becomes 123, without rounding.
    if (!m.captured(3).isEmpty())
        result = result.addMSecs(m.captured(3).left(3).leftJustified(3, u'0').toInt());
    if (m.captured(4).isEmpty()) {
        const int hours = m.captured(6).toInt();
        const int minutes = m.captured(7).toInt();
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        // Local time minus its offset is UTC: 10:15:02+01:00 gives 3600, and taking that away
        // leaves 09:15:02; with -01:00 the sign flips and the hour is added.
        const int offset = (hours * 3600 + minutes * 60) * (m.captured(5) == u"-" ? -1 : 1);
        result = result.addSecs(-offset);
    }
    return result;
}

bool HistoryItem::isPlainFileName(const QString& name) {
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') &&
           !name.contains(QChar(0));
}

void HistoryItem::appendJson(QByteArray& out) const {
    JsonObjectWriter w(out);
    w.string("id", id.toString(QUuid::WithoutBraces).toUpper());
    w.string("date", formatDate(date));
    w.string("kind", toString(kind));
    w.string("fileName", fileName);
    w.integer("pixelWidth", pixelWidth);
    w.integer("pixelHeight", pixelHeight);
    w.number("scale", std::isfinite(scale) ? scale : 1.0);
    // A set but empty value is still written, such as an empty text here or tags as [], so unset
    // and empty stay distinct across a rewrite.
    if (ocrText)
        w.string("ocrText", *ocrText);
    if (sourceFileName)
        w.string("sourceFileName", *sourceFileName);
    if (duration && std::isfinite(*duration))
        w.number("duration", *duration);
    if (tags)
        w.strings("tags", *tags);
    if (favorite)
        w.boolean("favorite", *favorite);
    if (title)
        w.string("title", *title);
    if (summary)
        w.string("summary", *summary);
    if (transcript)
        w.string("transcript", *transcript);
    if (indexed)
        w.boolean("indexed", *indexed);
    for (auto it = otherFields.begin(); it != otherFields.end(); ++it)
        w.value(it.key(), it.value());
    w.finish();
}

std::optional<HistoryItem> HistoryItem::fromJson(const QJsonObject& o) {
    const auto idText = requiredString(o, "id");
    const auto dateText = requiredString(o, "date");
    const auto kindText = requiredString(o, "kind");
    const auto fileName = requiredString(o, "fileName");
    const auto width = requiredInteger(o, "pixelWidth");
    const auto height = requiredInteger(o, "pixelHeight");
    const QJsonValue scaleValue = o.value(QStringLiteral("scale"));
    if (!idText || !dateText || !kindText || !fileName || !width || !height ||
        !scaleValue.isDouble())
        return std::nullopt;

    HistoryItem item;
    item.id = QUuid::fromString(*idText);
    const auto date = parseDate(*dateText);
    const auto kind = captureKindFromString(*kindText);
    // fromString() gives a null id for text it cannot read, but it also takes an id in braces, 38
    // characters long; the length test leaves the bare form that appendJson() writes.
    if (item.id.isNull() || idText->size() != 36 || !date || !kind || !isPlainFileName(*fileName))
        return std::nullopt;
    item.date = *date;
    item.kind = *kind;
    item.fileName = *fileName;
    item.pixelWidth = *width;
    item.pixelHeight = *height;
    item.scale = scaleValue.toDouble();

    const bool ok = optionalValue(o, "ocrText", item.ocrText, asString) &&
                    optionalValue(o, "sourceFileName", item.sourceFileName, asPlainFileName) &&
                    optionalValue(o, "duration", item.duration, asDouble) &&
                    optionalValue(o, "tags", item.tags, asStringList) &&
                    optionalValue(o, "favorite", item.favorite, asBool) &&
                    optionalValue(o, "title", item.title, asString) &&
                    optionalValue(o, "summary", item.summary, asString) &&
                    optionalValue(o, "transcript", item.transcript, asString) &&
                    optionalValue(o, "indexed", item.indexed, asBool);
    if (!ok)
        return std::nullopt;
    // Must name each key read above. One left out would also land in otherFields, and appendJson()
    // would then write it twice.
    static const QStringList known{
        "id",    "date",    "kind",           "fileName", "pixelWidth", "pixelHeight",
        "scale", "ocrText", "sourceFileName", "duration", "tags",       "favorite",
        "title", "summary", "transcript",     "indexed"};
    for (auto it = o.begin(); it != o.end(); ++it) {
        if (!known.contains(it.key()))
            item.otherFields.insert(it.key(), it.value());
    }
    return item;
}
