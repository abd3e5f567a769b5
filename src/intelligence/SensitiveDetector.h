#pragma once

#include <QFuture>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

class Defaults;
class FaceFinder;
class TextEngine;

// Finds sensitive content in a picture, entirely on this computer: e-mail addresses, phone
// numbers, payment card numbers, secrets (keys, tokens, private-key blocks, long hexadecimal
// or Base64 runs, values labelled as passwords or tokens), IPv4 addresses, and faces. Text
// comes line by line from the text engine with its dictionaries off and is searched with
// fixed regular expressions; faces come from the face finder.
namespace SensitiveDetector {

enum class Kind { email, phone, card, secret, ip, face };

// Every kind, in the fixed order of settings, summaries and matching groups.
const QList<Kind>& allKinds();
QString toString(Kind kind); // the raw value: the case name
std::optional<Kind> kindFromString(const QString& raw);
// The singular label of summaries ("phone number", "IP address").
QString label(Kind kind);

// One hit: its kind, its rectangle normalised to the image (x and width fractions of the
// width, y and height of the height, origin top-left, clamped to the image), and the
// matched characters of a text hit (a labelled value alone); none for a face.
struct Finding {
    Kind kind = Kind::email;
    QRectF rect;
    std::optional<QString> text;

    bool operator==(const Finding&) const = default;
};

// A match in one line of text: its kind and its range in UTF-16 units.
struct Match {
    Kind kind = Kind::email;
    qsizetype start = 0;
    qsizetype length = 0;

    bool operator==(const Match&) const = default;
};

// The sensitive ranges of one line, in the order accepted. Groups run in a fixed order
// (labelled values, known secret formats, e-mail, card, IPv4, phone) and a match that shares
// any unit with one already accepted is dropped. Pure; safe on any thread.
QList<Match> matches(const QString& line, const QSet<Kind>& kinds);

// The card-number checksum over the decimal digits of `text`; false for fewer than 13 or
// more than 19 digits.
bool luhn(const QString& text);

// The kinds the user wants redacted ("redactKinds" in `defaults`): every kind while the key
// is absent or not a list, none for a stored empty list; unknown names are dropped.
QSet<Kind> enabledKinds(const Defaults& defaults);

// "2 emails, 1 phone number": counts per kind in the fixed order; "" for no findings.
QString summary(const QList<Finding>& findings);

// The sources detection reads with, handed in by the shell; tests hand in their own.
struct Engines {
    TextEngine* text = nullptr;
    FaceFinder* faces = nullptr;
};

// Text findings line by line, then faces (searched only when `kinds` holds `face`). Runs on
// worker threads. The future fails with the engine's UserError when text recognition or
// face detection cannot run: a failure is never "nothing found".
QFuture<QList<Finding>> detect(const QImage& image, const QSet<Kind>& kinds, Engines engines);

// The detector as a value, for callers that take another in tests: detect() with `engines`.
using Detector = std::function<QFuture<QList<Finding>>(const QImage&, const QSet<Kind>&)>;
Detector detectorWith(Engines engines);

} // namespace SensitiveDetector

inline size_t qHash(SensitiveDetector::Kind kind, size_t seed = 0) noexcept {
    return qHash(int(kind), seed);
}
