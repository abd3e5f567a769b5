/*
 * Checks which command-line arguments become URLs: a custom-scheme URL stays unchanged, file names
 * become absolute file URLs, and dash options are dropped.
 */
#include "platform/session/SingleInstance.h"

#include <QDir>
#include <QUrl>
#include <gtest/gtest.h>

TEST(SingleInstance, ForwardsUrlsAsGivenAndFilesAsAbsoluteFileUrls) {
    const QString here = QDir::currentPath();
    EXPECT_EQ(
        SingleInstance::urlsFromArguments(
            {"vistrel://capture-area", "shot.png", "/tmp/a b.png", "--video-test", "-x"}),
        QStringList({"vistrel://capture-area", QUrl::fromLocalFile(here + "/shot.png").toString(),
                     "file:///tmp/a b.png"}));
}
