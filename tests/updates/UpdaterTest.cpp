// Update checks: the build's configuration, the version text, the signed feed, and a real
// check against an HTTPS server on the loopback interface.
#include "updates/Updater.h"
#include "UpdateTestSupport.h"
#include "core/Defaults.h"
#include "design/HUD.h"
#include "updates/UpdateFeed.h"
#include "updates/UpdateWindow.h"

#include <QAbstractButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {
using Kind = Updater::Outcome::Kind;

// Newer than the 1.0.0 that the fixture's configuration gives as the running version. It holds no
// line feed, so a signed feed made from it has just the one separator.
const QByteArray kPayload =
    R"({"version": "1.2.0", "build": "120", "downloadPage": "https://example.org/vistrel"})";

std::optional<Updater::Outcome> wait(QFuture<Updater::Outcome> future) {
    // Runs the event loop while it waits. The server lives in this same thread, so blocking on the
    // future would keep it from ever answering. No value means the check took longer than 20
    // seconds.
    if (!QTest::qWaitFor([&] { return future.isFinished(); }, 20000))
        return std::nullopt;
    return future.result();
}

TEST(Updater, VersionStringWritesMissingEntriesAsQuestionMarks) {
    const struct {
        std::optional<QString> version, build;
        const char* text;
    } cases[] = {{"2.1", "214", "Version 2.1 (214)"},
                 {"2.1", std::nullopt, "Version 2.1 (?)"},
                 {std::nullopt, "7", "Version ? (7)"},
                 {std::nullopt, std::nullopt, "Version ? (?)"}};
    for (const auto& c : cases)
        EXPECT_EQ(Updater::versionString(c.version, c.build), c.text);
    // The build number is left out of the comparison; only the text up to its opening bracket is
    // fixed.
    EXPECT_TRUE(Updater::versionString().startsWith("Version " VISTREL_VERSION " ("));
}

TEST(Updater, ConfiguredOnlyWithAFeedAndANonBlankKey) {
    const struct {
        const char* feed;
        const char* key;
        bool configured;
        const char* trimmed;
    } cases[] = {
        {"https://example.org/feed", "  \t ", false, ""},
        {"https://example.org/feed", " \tKEY= \t", true, "KEY="},
        {"https://example.org/feed", "\nKEY\n", true, "\nKEY\n"}, // line breaks are kept
        {"", "KEY=", false, "KEY="},
        {" ", "KEY=", true, "KEY="}, // the address is taken untrimmed
    };
    // Spaces and tabs are cut from the key before it is judged, so a key of blanks counts as none.
    // The trimmed key is checked in the unconfigured cases too.
    for (const auto& c : cases) {
        UpdateConfiguration configuration{c.feed, c.key, "1.0.0", {}};
        EXPECT_EQ(configuration.isConfigured(), c.configured) << c.feed << "|" << c.key;
        EXPECT_EQ(configuration.trimmedKey(), c.trimmed);
    }
}

TEST(Updater, ABuildWithoutAFeedSaysUpdatesAreOff) {
    const std::unique_ptr<Defaults> defaults = Defaults::inMemory();
    Updater updater(*defaults, UpdateConfiguration::fromBuild());
    ASSERT_FALSE(updater.isConfigured()) << "tests are built without an update feed";
    // Starting is allowed without a feed, but makes no controller.
    updater.startController();
    EXPECT_FALSE(updater.hasController());

    // With no feed to ask, the request still gets a visible answer, a HUD panel, and the notice
    // below supplies its expected wording.
    updater.checkForUpdates();
    EXPECT_NE(HUD::currentPanel(), nullptr);
    const Updater::Notice off = Updater::offNotice();
    EXPECT_EQ(off.title, "Updates are off in this build");
    EXPECT_EQ(off.detail,
              "Release builds check " + UpdateConfiguration::updateDomain() + " for updates");
    EXPECT_FALSE(UpdateConfiguration::updateDomain().isEmpty());
    EXPECT_EQ(off.symbol, "arrow.down.circle");
    EXPECT_DOUBLE_EQ(off.duration, 1.6);
}

TEST(UpdateFeed, ReadsOnlyAFeedSignedByTheKeyExactly) {
    TestFeedKey key;
    const QByteArray feed = key.sign(kPayload);
    const UpdateFeed::Result good = UpdateFeed::read(feed, key.publicKey);
    ASSERT_TRUE(good.offer) << good.error.toStdString();
    EXPECT_EQ(good.offer->version, "1.2.0");
    EXPECT_EQ(good.offer->build, "120");
    EXPECT_EQ(good.offer->downloadPage, QUrl("https://example.org/vistrel"));

    // Any one changed byte, in the signature or in the payload, rejects the feed.
    for (qsizetype i = 0; i < feed.size(); ++i) {
        // Neither the signature nor the payload covers the separator, so it is left out.
        if (feed[i] == '\n')
            continue;
        QByteArray changed = feed;
        // Flipping the lowest bit always gives a different byte. The loop also reaches the two '='
        // that pad the 88 signature characters, so a base64 reader that ignores bad padding would
        // fail here.
        changed[i] = changed[i] ^ 0x01;
        EXPECT_FALSE(UpdateFeed::read(changed, key.publicKey).offer) << "byte " << i;
    }
    // An intact feed is refused for another key, for a missing signature line and for a key one
    // byte short of 32.
    EXPECT_FALSE(UpdateFeed::read(feed, TestFeedKey().publicKey).offer);
    EXPECT_FALSE(UpdateFeed::read(kPayload, key.publicKey).offer) << "unsigned";
    EXPECT_FALSE(UpdateFeed::read(feed, key.publicKey.left(31)).offer);
}

TEST(UpdateFeed, SignedButUnusableOffersAreRejected) {
    TestFeedKey key;
    // Each payload is signed with the right key, so only its content can be the reason for the
    // refusal: a page that is not HTTPS, no page, a version with a suffix, a version that is a
    // number, and text that is not JSON.
    for (const char* payload :
         {R"({"version": "1.2.0", "downloadPage": "http://example.org/vistrel"})",
          R"({"version": "1.2.0", "downloadPage": "file:///usr/bin/sh"})",
          R"({"version": "1.2.0"})",
          R"({"version": "1.2.0-beta", "downloadPage": "https://x.org"})",
          R"({"version": 2, "downloadPage": "https://example.org"})", "not json"})
        EXPECT_FALSE(UpdateFeed::read(key.sign(payload), key.publicKey).offer) << payload;
}

TEST(UpdateFeed, VersionsCompareNumerically) {
    const struct {
        const char* offered;
        const char* current;
        bool newer;
    } cases[] = {{"1.2.0", "1.0.0", true}, {"1.10", "1.9.9", true}, {"1.0", "1.0.0", false},
                 {"1.0.0.1", "1.0", true}, {"0.9", "1.0.0", false}, {"2", "1.99.99", true},
                 {"1.0.0", "1.0.0", false}};
    // Parts are compared as numbers and missing ones count as zero: 1.10 beats 1.9.9 because 10 >
    // 9, where a text comparison would say the opposite, and 1.0 equals 1.0.0, so it is not newer.
    for (const auto& c : cases)
        EXPECT_EQ(UpdateFeed::isNewer(c.offered, c.current), c.newer)
            << c.offered << " vs " << c.current;
    // A key has to decode to exactly 32 bytes; 31 are refused although the base64 itself is valid.
    EXPECT_TRUE(UpdateFeed::decodePublicKey(QByteArray(32, 'k').toBase64()));
    EXPECT_FALSE(UpdateFeed::decodePublicKey("not a key"));
    EXPECT_FALSE(UpdateFeed::decodePublicKey(QByteArray(31, 'k').toBase64()));
}

// Gives each test its own server, signing key and in-memory defaults, so request counts start at
// zero and no setting carries over. The updaters are locals of the tests and are gone before the
// defaults they were given.
class UpdateCheckTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running against a server that never started.
    void SetUp() override { ASSERT_TRUE(server.ok()) << server.error().toStdString(); }
    UpdateConfiguration configuration(const QString& url) {
        // The blanks around the key make every check that uses it depend on trimming. The CA file
        // is what lets the self-signed certificate pass.
        return {url, "  " + key.publicKeyBase64() + "\t", "1.0.0", server.caFile()};
    }
    std::unique_ptr<Defaults> defaults = Defaults::inMemory();
    LoopbackFeedServer server;
    TestFeedKey key;
};

TEST_F(UpdateCheckTest, ANewerVersionOnTheFeedIsOffered) {
    server.body = key.sign(kPayload);
    Updater updater(*defaults, configuration(server.url()));
    // Calling check() directly gives the outcome as a value; the second half of the test goes
    // through the user's command and the window.
    const auto outcome = wait(updater.check());
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->kind, Kind::updateAvailable) << outcome->error.toStdString();
    EXPECT_EQ(outcome->offer.version, "1.2.0");

    // The check the user asks for shows the offer with its download page.
    updater.startController();
    ASSERT_TRUE(updater.hasController());
    updater.checkForUpdates();
    ASSERT_TRUE(QTest::qWaitFor([&] { return updater.window() != nullptr; }, 20000));
    EXPECT_EQ(updater.window()->headline(), "Vistrel 1.2.0 is available");
    EXPECT_EQ(updater.window()->downloadPage(), QUrl("https://example.org/vistrel"));
    EXPECT_EQ(updater.window()->downloadButton()->text(), "Open Download Page");
}

// "Check Now" in a build with a feed checks even with automatic checks off.
TEST_F(UpdateCheckTest, ACheckAskedForRunsWithAutomaticChecksOff) {
    server.body = key.sign(kPayload);
    Updater updater(*defaults, configuration(server.url()));
    // Has to come before startController, which then makes no controller although the feed is
    // configured.
    updater.setAutomaticChecks(false);
    updater.startController();
    ASSERT_FALSE(updater.hasController());
    std::optional<Kind> checked;
    // Connected before the check starts, so its result cannot be missed.
    QObject::connect(&updater, &Updater::checked,
                     [&checked](const Updater::Outcome& outcome) { checked = outcome.kind; });
    updater.checkForUpdates();
    ASSERT_TRUE(QTest::qWaitFor([&] { return checked.has_value(); }, 20000));
    EXPECT_EQ(*checked, Kind::updateAvailable);
    EXPECT_EQ(server.requests, 1);
    // The window is there by the time the result has been seen, without another wait.
    ASSERT_NE(updater.window(), nullptr);
}

TEST_F(UpdateCheckTest, TheSameVersionIsUpToDate) {
    // 1.0 is written differently from the running 1.0.0 but is equal to it.
    server.body = key.sign(R"({"version": "1.0", "downloadPage": "https://example.org"})");
    Updater updater(*defaults, configuration(server.url()));
    const auto outcome = wait(updater.check());
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->kind, Kind::upToDate) << outcome->error.toStdString();
}

TEST_F(UpdateCheckTest, AFeedWithOneChangedByteIsRejected) {
    QByteArray feed = key.sign(kPayload);
    // Turns 1.2.0 into 9.2.0 after signing. The JSON stays valid and the version is still newer,
    // so only the signature gives the change away.
    feed[feed.indexOf("1.2.0")] = '9';
    server.body = feed;
    Updater updater(*defaults, configuration(server.url()));
    const auto outcome = wait(updater.check());
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->kind, Kind::failed);
    EXPECT_EQ(outcome->error, "The update feed's signature is not valid.");
    // The feed was fetched once, so the refusal comes from reading it and not from the connection.
    EXPECT_EQ(server.requests, 1);
}

TEST_F(UpdateCheckTest, OnlyVerifiedHttpsIsFetched) {
    server.body = key.sign(kPayload);
    // The test's certificate is not trusted by the system: the peer check refuses it.
    UpdateConfiguration untrusted = configuration(server.url());
    // Without the CA file only the system's own certificates are left to vouch for the server.
    untrusted.caFile.clear();
    // The temporary Updater lives to the end of this statement, so it outlasts the wait.
    auto outcome = wait(Updater(*defaults, untrusted).check());
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->kind, Kind::failed);

    // A plain-HTTP address is never contacted.
    QString plain = server.url();
    plain.replace("https://", "http://");
    outcome = wait(Updater(*defaults, configuration(plain)).check());
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->kind, Kind::failed);
    EXPECT_EQ(outcome->error, "The update feed address does not use HTTPS.");

    // A key that is no Ed25519 key fails before any request.
    UpdateConfiguration badKey = configuration(server.url());
    // Three base64 characters hold at most two bytes, far from the 32 of a key.
    badKey.publicKey = "abc";
    outcome = wait(Updater(*defaults, badKey).check());
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->kind, Kind::failed);
    // Covers all three checks above. The server counts a request only once its whole header has
    // arrived over TLS, so a refused certificate adds nothing.
    EXPECT_EQ(server.requests, 0);
}

} // namespace
