/*
 * Checks how outside input becomes app actions: one test maps a URL to an optional action, the
 * other turns command-line arguments into a list of URLs.
 */
#include "app/AppDelegate.h"
#include "app/SingleInstance.h"

#include <QDir>
#include <QUrl>
#include <gtest/gtest.h>

TEST(AppDelegate, UrlHostMustBeAnActionCommandExactly) {
    // A query or trailing slash is ignored and the scheme may be upper case, but the host's case
    // counts: QUrl lowercases hosts, so comparing QUrl::host() alone would wrongly accept
    // Capture-Area. Without "//" the command is a path, not a host.
    const struct {
        const char* url;
        std::optional<AppAction> expected;
    } cases[] = {
        {"vistrel://capture-area", AppAction::captureArea},
        {"vistrel://capture-area?request=abcdefgh-1", AppAction::captureArea},
        {"vistrel://record-g-i-f", AppAction::recordGIF},
        {"VISTREL://measure/", AppAction::measure},
        {"vistrel://Capture-Area", std::nullopt},
        {"vistrel://captureArea", std::nullopt},
        {"vistrel://record-gif", std::nullopt},
        {"vistrel:capture-area", std::nullopt},
        {"http://capture-area", std::nullopt},
        {"vistrel://", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AppDelegate::actionForUrl(c.url), c.expected) << c.url;
}

TEST(SingleInstance, ForwardsUrlsAsGivenAndFilesAsAbsoluteFileUrls) {
    const QString here = QDir::currentPath();
    // Arguments starting with a dash are dropped and order is kept. The space in "a b.png" stays
    // unencoded.
    EXPECT_EQ(
        SingleInstance::urlsFromArguments(
            {"vistrel://capture-area", "shot.png", "/tmp/a b.png", "--video-test", "-x"}),
        QStringList({"vistrel://capture-area", QUrl::fromLocalFile(here + "/shot.png").toString(),
                     "file:///tmp/a b.png"}));
}
