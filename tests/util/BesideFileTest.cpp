/*
 * Checks, over a table of paths, how besideFile derives a neighbouring file's path.
 */
#include "util/FileUtil.h"

#include <gtest/gtest.h>

// Only a dot inside the file name starts an extension: the one in ./x.y belongs to the folder, and
// the leading one in .hidden is kept.
TEST(BesideFile, ReplacesTheLastExtensionAndKeepsTheFolderAsWritten) {
    const struct {
        const char* path;
        const char* extension;
        const char* expected;
    } cases[] = {
        {"/a/Rec.mp4", "camera.mp4", "/a/Rec.camera.mp4"},
        {"/a/Rec.final.mp4", "camera.mp4", "/a/Rec.final.camera.mp4"},
        {"f.png", "player.png", "f.player.png"},
        {"out/f", "player.png", "out/f.player.png"},
        {"./x.y/f", "player.png", "./x.y/f.player.png"},
        {"/a/.hidden", "studio.json", "/a/.hidden.studio.json"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileUtil::besideFile(c.path, c.extension), c.expected) << c.path;
}
