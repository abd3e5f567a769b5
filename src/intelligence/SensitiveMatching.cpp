#include "intelligence/SensitiveDetector.h"

#include <QRegularExpression>

// The text matchers. Patterns use Unicode meanings of \b, \w, \d and \s, and every range is
// counted in UTF-16 units of the searched line (QRegularExpression matches QString text
// directly, so its offsets are UTF-16 offsets).
namespace SensitiveDetector {

namespace {

QRegularExpression compiled(const QString& pattern, bool caseInsensitive = false) {
    QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
    if (caseInsensitive)
        options |= QRegularExpression::CaseInsensitiveOption;
    QRegularExpression re(pattern, options);
    // Compiled now, once, so that threads sharing the pattern only ever read it.
    re.optimize();
    return re;
}

const QRegularExpression& labeledPattern() {
    static const QRegularExpression re = compiled(
        QStringLiteral(R"((?i)\b(password|passwd|pwd|secret|token|api[_ -]?key|access[_ -]?key|)"
                       R"(auth)\b\s*[:=]\s*(\S{4,}))"));
    return re;
}

// Issuer formats first, then the generic long runs.
const QList<QRegularExpression>& secretPatterns() {
    static const QList<QRegularExpression> patterns{
        // Cloud access-key ids: long-term and temporary credentials.
        compiled(QStringLiteral(R"(\b(?:AKIA|ASIA)[A-Z0-9]{16}\b)")),
        // Prefixed code-hosting tokens (personal, OAuth, user-to-server, server, refresh).
        compiled(QStringLiteral(R"(\bgh[pousr]_[A-Za-z0-9]{30,}\b)")),
        // Fine-grained personal access tokens of the same host.
        compiled(QStringLiteral(R"(\bgithub_pat_[A-Za-z0-9_]{20,}\b)")),
        // Chat workspace tokens.
        compiled(QStringLiteral(R"(\bxox[abeprs]-[A-Za-z0-9-]{10,}\b)")),
        // Payment keys: secret, publishable, restricted; live or test.
        compiled(QStringLiteral(R"(\b(?:sk|pk|rk)_(?:live|test)_[A-Za-z0-9]{12,}\b)")),
        // Language-model API keys, with an optional provider or project marker.
        compiled(QStringLiteral(R"(\bsk-(?:ant-|proj-)?[A-Za-z0-9_-]{20,}\b)")),
        // Maps and cloud API keys.
        compiled(QStringLiteral(R"(\bAIza[0-9A-Za-z_-]{30,}\b)")),
        // JSON Web Tokens: two Base64url JSON objects and a signature.
        compiled(
            QStringLiteral(R"(\beyJ[A-Za-z0-9_-]{3,}\.eyJ[A-Za-z0-9_-]{3,}\.[A-Za-z0-9_-]{6,})")),
        // The opening line of a PEM private key of any type.
        compiled(QStringLiteral(R"(-----BEGIN [A-Z ]*PRIVATE KEY-----)")),
        compiled(QStringLiteral(R"(\b[a-f0-9]{32,}\b)"), true),
        compiled(QStringLiteral(R"(\b[A-Za-z0-9+/_-]{40,}={0,2})")),
    };
    return patterns;
}

const QRegularExpression& emailPattern() {
    static const QRegularExpression re =
        compiled(QStringLiteral(R"([A-Z0-9._%+-]+@[A-Z0-9.-]+\.[A-Z]{2,})"), true);
    return re;
}

const QRegularExpression& cardPattern() {
    static const QRegularExpression re =
        compiled(QStringLiteral(R"((?<!\d)(?:\d[ -]?){12,18}\d(?!\d))"));
    return re;
}

const QRegularExpression& ipPattern() {
    static const QRegularExpression re =
        compiled(QStringLiteral(R"((?<![\d.])(?:\d{1,3}\.){3}\d{1,3}(?![\d.]))"));
    return re;
}

const QRegularExpression& phonePattern() {
    static const QRegularExpression re = compiled(QStringLiteral(
        R"((?<![\w.])(?:\+\d{1,3}[\s.-]?)?(?:\(\d{2,4}\)[\s.-]?|\d{2,4}[\s.-])\d{3,4}[\s.-]?\d{3,4}(?![\w.]))"));
    return re;
}

// Every part a decimal number below 256. Parts are parsed as ASCII numbers, so digits of
// other scripts do not make an address.
bool isIPv4(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        bool ok = false;
        const uint value = part.toUInt(&ok, 10);
        if (!ok || value >= 256)
            return false;
        for (QChar c : part)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
    }
    return true;
}

bool hasPhoneDigits(const QString& text) {
    return std::count_if(text.begin(), text.end(), [](QChar c) { return c.isNumber(); }) >= 9;
}

// The matches of one line, accepted in order unless they overlap one accepted before.
class Accepted {
public:
    explicit Accepted(const QString& line)
        : line_(line) {}

    void run(const QRegularExpression& re, Kind kind, int group = 0,
             const std::function<bool(const QString&)>& valid = {}) {
        auto it = re.globalMatch(line_);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            const qsizetype start = m.capturedStart(group);
            const qsizetype length = m.capturedLength(group);
            if (start < 0 || length <= 0)
                continue;
            if (valid && !valid(m.captured(group)))
                continue;
            if (overlaps(start, length))
                continue;
            list_ << Match{kind, start, length};
        }
    }

    const QList<Match>& list() const { return list_; }

private:
    bool overlaps(qsizetype start, qsizetype length) const {
        for (const Match& m : list_)
            if (start < m.start + m.length && m.start < start + length)
                return true;
        return false;
    }

    const QString& line_;
    QList<Match> list_;
};

} // namespace

QList<Match> matches(const QString& line, const QSet<Kind>& kinds) {
    Accepted accepted(line);
    if (kinds.contains(Kind::secret)) {
        accepted.run(labeledPattern(), Kind::secret, 2);
        for (const QRegularExpression& re : secretPatterns())
            accepted.run(re, Kind::secret);
    }
    if (kinds.contains(Kind::email))
        accepted.run(emailPattern(), Kind::email);
    if (kinds.contains(Kind::card))
        accepted.run(cardPattern(), Kind::card, 0, luhn);
    if (kinds.contains(Kind::ip))
        accepted.run(ipPattern(), Kind::ip, 0, isIPv4);
    if (kinds.contains(Kind::phone))
        accepted.run(phonePattern(), Kind::phone, 0, hasPhoneDigits);
    return accepted.list();
}

bool luhn(const QString& text) {
    QList<int> digits;
    for (QChar c : text)
        if (c.isDigit())
            digits << c.digitValue();
    if (digits.size() < 13 || digits.size() > 19)
        return false;
    int sum = 0;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        int d = digits[digits.size() - 1 - i];
        if (i % 2 == 1) {
            d *= 2;
            if (d >= 10)
                d -= 9;
        }
        sum += d;
    }
    return sum % 10 == 0;
}

} // namespace SensitiveDetector
