// Defaults built per fixture: over a file of one's own, or held in memory only.
#include "core/Defaults.h"
#include "core/settings/Setting.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The inner scope destroys the first instance before the file is checked and a second one opens
// the same path. The "settings" folder does not exist beforehand, so Defaults has to make it.
TEST(DefaultsTest, AFileOfItsOwnKeepsValuesAcrossInstancesPrivately) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("settings/Test.conf");
    {
        Defaults defaults(path);
        EXPECT_EQ(defaults.fileName(), path);
        defaults.setBool("flag", true);
        defaults.setStringList("list", {});
        defaults.setDouble("size", 1.5);
    }
    EXPECT_TRUE(QFile::exists(path));
    // Masks out all but the read bits of group and others; 0 means neither is set.
    EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
    Defaults again(path);
    EXPECT_EQ(again.optionalBool("flag"), true);
    EXPECT_EQ(again.stringList("list"), QStringList{}) << "present and empty, not absent";
    EXPECT_EQ(again.optionalDouble("size"), 1.5);
}

// Follows "count" through the order of lookup: a stored 12 wins over the registered 3, which wins
// over the 7 declared in the Setting.
TEST(DefaultsTest, InMemoryReadsAsAFileWouldAndWritesNothing) {
    auto defaults = Defaults::inMemory();
    EXPECT_TRUE(defaults->fileName().isEmpty());
    const Setting<qint64> count{"count", 7};
    const Setting<QString> name{"name"};
    EXPECT_EQ(count.value(*defaults), 7);
    EXPECT_FALSE(count.isStored(*defaults));
    defaults->registerDefaults({{"count", 3}});
    EXPECT_EQ(count.value(*defaults), 3) << "registered wins over declared";
    EXPECT_FALSE(count.isStored(*defaults));
    count.set(12, *defaults);
    name.set("x", *defaults);
    EXPECT_TRUE(count.isStored(*defaults));
    EXPECT_EQ(count.value(*defaults), 12);
    EXPECT_EQ(defaults->string("count"), "12");
    defaults->setBool("flag", true);
    EXPECT_EQ(defaults->string("flag"), "true");
    defaults->setString("damaged", "abc");
    // The text is stored, but it is not a number, so the typed reader reports it as absent instead
    // of 0.
    EXPECT_EQ(defaults->optionalInteger("damaged"), std::nullopt);
    count.reset(*defaults);
    // Only the stored 12 is gone; the registration still stands, so the value is 3 and not 7.
    EXPECT_EQ(count.value(*defaults), 3);
    // Reloading drops the registrations, as a new process would, and keeps what is stored.
    defaults->reload();
    EXPECT_EQ(count.value(*defaults), 7);
    EXPECT_EQ(name.value(*defaults), "x");
}
