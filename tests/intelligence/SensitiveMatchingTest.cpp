/*
 * Runs lines of text through SensitiveDetector and compares what it picks out with what is
 * expected. Most tests go through found(), which renders each match as "kind=text", so kind, range
 * and order are checked in one comparison; two tests call matches() directly to see the raw
 * offsets. Unless a test passes its own set, found() asks for every kind, so a stray match of
 * another kind fails the case as well. The last two tests leave matching and cover the kind names,
 * the summary text and the kinds read from Defaults.
 */
#include "core/Defaults.h"
#include "intelligence/SensitiveDetector.h"

#include <gtest/gtest.h>

using SensitiveDetector::Finding;
using SensitiveDetector::Kind;
using SensitiveDetector::Match;

namespace {

// Built from allKinds(), so a new kind joins the default set of found() without a change here. It
// is also the expected value where enabledKinds() falls back to everything.
QSet<Kind> all() {
    // Both iterators below must come from the same list, hence one call kept in a variable.
    const auto& kinds = SensitiveDetector::allKinds();
    return QSet<Kind>(kinds.begin(), kinds.end());
}

// "kind=text" for every match, in order.
QStringList found(const QString& line, const QSet<Kind>& kinds = all()) {
    QStringList out;
    // The range goes straight into mid(), so a wrong start or length shows up as wrong text in the
    // failure message.
    for (const Match& m : SensitiveDetector::matches(line, kinds))
        out << SensitiveDetector::toString(m.kind) + "=" + line.mid(m.start, m.length);
    return out;
}

// The line is UTF-8, and an empty expected list means that nothing at all may match.
struct Case {
    const char* line;
    QStringList expected;
};

// EXPECT rather than ASSERT, so one failing case does not hide the rest; the streamed line tells
// which one it was.
void expectCases(const std::vector<Case>& cases) {
    for (const Case& c : cases)
        EXPECT_EQ(found(QString::fromUtf8(c.line)), c.expected) << c.line;
}

// Secret-shaped samples are joined from pieces, so that the test source holds none whole.
QString joined(std::initializer_list<const char*> parts) {
    QString s;
    for (const char* p : parts)
        s += QString::fromLatin1(p);
    return s;
}

} // namespace

// From the right, every second digit is doubled, and the digit sum must divide by ten. Each "42"
// adds 2 + 8 = 10, so sixteen digits give 80, and a last digit of 1 gives 79 and fails. The
// 12-digit and 20-digit samples have good sums too (40 and 100), so only the length limits can
// refuse them.
TEST(SensitiveMatching, LuhnChecksum) {
    const std::vector<std::pair<const char*, bool>> cases{
        {"4242424242424242", true},
        {"4242 4242 4242 4242", true},
        {"4242-4242-4242-4242", true},
        {"4242424242424241", false},
        {"4111111111111111", true},
        {"378282246310005", true}, // 15 digits
        {"6011111111111117", true},
        {"4222222222222", true},         // 13 digits
        {"422222222222", false},         // 12 digits: too short
        {"42424242424242424242", false}, // 20 digits: too long
        {"", false},
    };
    for (const auto& [text, valid] : cases)
        EXPECT_EQ(SensitiveDetector::luhn(QString::fromLatin1(text)), valid) << text;
}

// The last case guards against cutting a shorter number out of a long run: 23 digits in a row may
// give neither a card nor a phone number.
TEST(SensitiveMatching, CardNumbers) {
    expectCases({
        {"Card 4242 4242 4242 4242 exp", {"card=4242 4242 4242 4242"}},
        {"4242-4242-4242-4242", {"card=4242-4242-4242-4242"}},
        {"4242424242424242", {"card=4242424242424242"}},
        // Fails the checksum: its first three groups read as a phone number instead.
        {"4242 4242 4242 4241", {"phone=4242 4242 4242"}},
        // Two separators in a row break the run.
        {"4242  4242 4242 4242", {"phone=4242 4242 4242"}},
        {"order 12345678901234567890123", {}},
    });
    // With cards off, a valid number is a phone number too.
    EXPECT_EQ(found("4242 4242 4242 4242", {Kind::phone}), QStringList{"phone=4242 4242 4242"});
}

TEST(SensitiveMatching, IPv4Addresses) {
    expectCases({
        {"host 10.0.12.34 up", {"ip=10.0.12.34"}},
        {"0.0.0.0", {"ip=0.0.0.0"}},
        {"255.255.255.255", {"ip=255.255.255.255"}},
        {"256.1.1.1", {}},
        {"1.2.3.256", {}},
        {"010.001.000.099", {"ip=010.001.000.099"}}, // leading zeros, values below 256
        {"1.2.3.4.5", {}},                           // no fifth part
        {"v1.2.3.4", {"ip=1.2.3.4"}},
        {"1.2.3", {}},
    });
}

// The leading plus sign and the opening bracket belong to the match, so their place in the
// expected text matters. A refused number must not come back shortened: "415-555-0134.5" gives
// nothing, not its first ten digits.
TEST(SensitiveMatching, PhoneNumbers) {
    expectCases({
        {"Phone: +1 (415) 555-0134", {"phone=+1 (415) 555-0134"}},
        {"call 415-555-0134 now", {"phone=415-555-0134"}},
        {"+44 20 7946 0958", {"phone=+44 20 7946 0958"}},
        {"030.1234.5678", {"phone=030.1234.5678"}},
        {"(030) 12345678", {"phone=(030) 12345678"}},
        {"12-345-678", {}},     // 8 digits
        {"ab415-555-0134", {}}, // glued to a word
        {"415-555-0134.5", {}}, // followed by a dot
    });
}

// The text is reported in its own case, and the domain needs a dot, which is why "jane@localhost"
// gives nothing.
TEST(SensitiveMatching, EmailAddresses) {
    expectCases({
        {"Owner: jane.doe@example.com", {"email=jane.doe@example.com"}},
        {"JANE+TAG@Example.CO.UK", {"email=JANE+TAG@Example.CO.UK"}},
        {"no at sign here", {}},
        {"jane@localhost", {}},
        {"x@y.z", {}}, // top-level part of one letter
    });
}

TEST(SensitiveMatching, SecretShapes) {
    const QString aws = joined({"AK", "IA", "Q7RTX2M9PLWK4ZDN"});
    const QString awsTemporary = joined({"AS", "IA", "Q7RTX2M9PLWK4ZDN"});
    const QString hub = joined({"gh", "p_", "aB3dE5fG7hJ9kL1mN3pQ5rS7tU9vW1xY3z"});
    const QString fineGrained = joined({"github", "_pat_", "11ABCDEFG0123456789_abcdef"});
    const QString slack = joined({"xo", "xb-", "1234567890-abcdefXYZ"});
    const QString payment = joined({"sk", "_live_", "QWRMZPL8072461395hgjxvu"});
    const QString modelKey = joined({"sk", "-proj-", "abcdefghijKLMNOPQRST12345"});
    const QString providerKey = joined({"sk", "-ant-", "api03-abcdefghijKLMNOPQRST"});
    const QString maps = joined({"AI", "za", "SyA1234567890abcdefghijKLMNOPQRST"});
    const QString jwt = joined({"eyJhbGciOi", ".eyJzdWIiOi", ".c2lnbmF0dXJl"});
    const QString pem = joined({"-----BEGIN ", "RSA PRIVATE KEY", "-----"});
    // Two times 16 digits and 8 more make 40.
    const QString hex40 = QString("0123456789abcdef").repeated(2) + "01234567";
    const QString base64 = joined({"QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVphYmNkZWZnaGlq", "=="});
    const std::vector<std::pair<QString, QString>> cases{
        {"key " + aws + " end", aws},
        {awsTemporary, awsTemporary},
        {hub, hub},
        {fineGrained, fineGrained},
        {slack, slack},
        {payment, payment},
        {modelKey, modelKey},
        {providerKey, providerKey},
        {maps, maps},
        {"Bearer " + jwt, jwt},
        {pem, pem},
        {"sha " + hex40, hex40}, // once, by the hexadecimal pattern, though Base64 fits too
        {base64, base64},
    };
    // Exactly one match is expected per line. This also proves that digits inside a secret, such
    // as the ten in the slack sample, are not reported a second time as a phone number.
    for (const auto& [line, secret] : cases)
        EXPECT_EQ(found(line), QStringList{"secret=" + secret}) << line.toStdString();
    // Too short for its format, or cut off inside a word.
    EXPECT_EQ(found(joined({"AK", "IA", "Q7RTX2M9PLWK4ZD"})), QStringList{});
    EXPECT_EQ(found(joined({"x", "AK", "IA", "Q7RTX2M9PLWK4ZDN"})), QStringList{});
    EXPECT_EQ(found(QString("ab12").repeated(7)), QStringList{}); // 28 hex digits
}

// A value needs four characters: "abc" is refused and "abcd" taken. Labels match in either case,
// spaces may stand around the colon, and the value ends at the next space.
TEST(SensitiveMatching, LabelledValuesCoverTheValueAlone) {
    expectCases({
        {"password: abc", {}},
        {"password: abcd", {"secret=abcd"}},
        {"Token=xyz12345 rest", {"secret=xyz12345"}},
        {"API-KEY :  hunter22", {"secret=hunter22"}},
        {"access_key: Q7RT", {"secret=Q7RT"}},
        {"passwords: abcdef", {}}, // the label must be a whole word
    });
    const QString line = "pwd: s3cret!";
    const QList<Match> m = SensitiveDetector::matches(line, {Kind::secret});
    // Stops here on a wrong count, because m[0] on an empty list would be out of range.
    ASSERT_EQ(m.size(), 1);
    // "pwd: " fills offsets 0 to 4, so the value starts at 5; "s3cret!" is 7 long, as the
    // exclamation mark counts.
    EXPECT_EQ(m[0], (Match{Kind::secret, 5, 7}));
}

TEST(SensitiveMatching, EarlierGroupsWinOverlaps) {
    // The labelled value takes the key; the key pattern's own match overlaps and is dropped.
    const QString aws = joined({"AK", "IA", "Q7RTX2M9PLWK4ZDN"});
    EXPECT_EQ(found("AWS access key: " + aws), QStringList{"secret=" + aws});
    // Each kind on one line, in group order.
    EXPECT_EQ(found("a@b.io card 4242 4242 4242 4242 ip 10.0.0.1 tel +1 415 555 0134"),
              (QStringList{"email=a@b.io", "card=4242 4242 4242 4242", "ip=10.0.0.1",
                           "phone=+1 415 555 0134"}));
    // Only the kinds asked for.
    EXPECT_EQ(found("a@b.io 10.0.0.1", {Kind::ip}), QStringList{"ip=10.0.0.1"});
    // An empty set means no kinds, not "no filter".
    EXPECT_EQ(found("a@b.io password: abcdef", {}), QStringList{});
}

TEST(SensitiveMatching, RangesAreUTF16Units) {
    // An emoji (two UTF-16 units) before the address shifts its range by two.
    const QString line = QString::fromUtf8("\xF0\x9F\x98\x80 a@b.io");
    const QList<Match> m = SensitiveDetector::matches(line, {Kind::email});
    ASSERT_EQ(m.size(), 1);
    // The emoji fills units 0 and 1 and the space unit 2. Counting code points would give 2 here,
    // counting UTF-8 bytes 5.
    EXPECT_EQ(m[0].start, 3);
    EXPECT_EQ(m[0].length, 6);
}

TEST(SensitiveKinds, RawValuesAndSummary) {
    // The order matters beyond this line: summary() lists its counts in the same order, whatever
    // the order of the findings.
    EXPECT_EQ(SensitiveDetector::allKinds(), (QList<Kind>{Kind::email, Kind::phone, Kind::card,
                                                          Kind::secret, Kind::ip, Kind::face}));
    // Each name must lead back to its own kind, as enabledKinds() reads kinds from stored names.
    for (Kind kind : SensitiveDetector::allKinds())
        EXPECT_EQ(SensitiveDetector::kindFromString(SensitiveDetector::toString(kind)), kind);
    // Names are case-sensitive, and an unknown one gives nullopt rather than some default kind.
    EXPECT_EQ(SensitiveDetector::kindFromString("Email"), std::nullopt);
    EXPECT_EQ(SensitiveDetector::kindFromString(""), std::nullopt);

    // Only the kind is filled in, since the summary counts by kind alone.
    const auto of = [](std::initializer_list<Kind> kinds) {
        QList<Finding> list;
        for (Kind k : kinds)
            list << Finding{k, {}, {}};
        return list;
    };
    EXPECT_EQ(SensitiveDetector::summary({}), "");
    EXPECT_EQ(SensitiveDetector::summary(of({Kind::email, Kind::phone, Kind::email})),
              "2 emails, 1 phone number");
    EXPECT_EQ(SensitiveDetector::summary(of({Kind::face, Kind::email, Kind::email})),
              "2 emails, 1 face");
    EXPECT_EQ(SensitiveDetector::summary(of({Kind::ip, Kind::ip})), "2 IP addresses");
    EXPECT_EQ(SensitiveDetector::summary(of({Kind::card, Kind::phone})),
              "1 phone number, 1 card number");
    EXPECT_EQ(SensitiveDetector::summary(of({Kind::secret, Kind::secret, Kind::card, Kind::card})),
              "2 card numbers, 2 secrets");
}

TEST(SensitiveKinds, EnabledKindsTellAbsentFromEmpty) {
    // A fresh store, because the first check needs "redactKinds" to be absent.
    const std::unique_ptr<Defaults> owned = Defaults::inMemory();
    Defaults& defaults = *owned;
    EXPECT_EQ(SensitiveDetector::enabledKinds(defaults), all());
    // A stored empty list is a choice of its own, everything off, and must not fall back to all
    // kinds.
    defaults.setStringList("redactKinds", {});
    EXPECT_TRUE(SensitiveDetector::enabledKinds(defaults).isEmpty());
    // An unknown name is skipped without spoiling the valid one beside it.
    defaults.setStringList("redactKinds", {"email", "passport"});
    EXPECT_EQ(SensitiveDetector::enabledKinds(defaults), QSet<Kind>{Kind::email});
    defaults.setInteger("redactKinds", 3); // not a list: as if absent
    EXPECT_EQ(SensitiveDetector::enabledKinds(defaults), all());
}
