#pragma once

#include "history/CaptureKind.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

// One library entry. A value: copies are independent, and changes reach the library only
// through HistoryStore. Its JSON form is one object of index.json.
struct HistoryItem {
    QUuid id;
    QDateTime date; // UTC
    CaptureKind kind = CaptureKind::area;
    QString fileName; // a plain name inside the library folder
    qint64 pixelWidth = 0;
    qint64 pixelHeight = 0;
    double scale = 1;
    std::optional<QString> ocrText;
    std::optional<QString> sourceFileName;
    std::optional<double> duration;
    std::optional<QStringList> tags;
    std::optional<bool> favorite;
    std::optional<QString> title;
    std::optional<QString> summary;
    std::optional<QString> transcript;
    std::optional<bool> indexed;
    // Keys of the entry this version does not know (written by a newer one): kept as they
    // were and written back after the known ones, so that a rewrite loses nothing.
    QJsonObject otherFields;

    bool operator==(const HistoryItem&) const = default;

    bool isFavorite() const { return favorite.value_or(false); }
    bool isIndexed() const { return indexed.value_or(false); }
    bool hasTags() const { return tags && !tags->isEmpty(); }

    // Appends the index form as compact JSON: keys in declaration order (QJsonObject would
    // sort them), unset optionals left out, the id in upper case, the date in UTC with whole
    // seconds. A non-finite scale is written as 1 and a non-finite duration is left out, so
    // that the file never holds a null where a number belongs.
    void appendJson(QByteArray& out) const;

    // One index entry, or none when a required key is missing or null, a value has the wrong
    // type, the kind is unknown, the date is unreadable, or a file name is not a plain name.
    // An absent optional key and a null both give an unset field.
    static std::optional<HistoryItem> fromJson(const QJsonObject& object);

    // "2025-01-31T09:15:02Z": UTC, whole seconds.
    static QString formatDate(const QDateTime& date);
    // Internet date-time text with "Z" or a numeric offset; fractional seconds are accepted.
    static std::optional<QDateTime> parseDate(const QString& text);
    // A name that stays inside the folder it is joined to: not empty, no "/", not "." or "..",
    // no NUL.
    static bool isPlainFileName(const QString& name);
};
