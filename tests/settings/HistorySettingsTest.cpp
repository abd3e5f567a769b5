/*
 * Checks how the history page changes the retention period and clears the library, and when it
 * asks first. The fixture connects a real store in a temporary folder with a page, and replaces
 * the confirmation dialog with a callback that records the question and returns a preset answer. A
 * choice passes from the page through that callback to the defaults and the store. The tests read
 * all of these ends: the questions, the stored number of days, the remaining captures and the
 * page's own labels.
 */
#include "settings/HistorySettings.h"
#include "SettingsFixture.h"
#include "core/Prefs.h"
#include "history/HistoryStore.h"
#include "settings/SettingsForm.h"
#include "support/WheelTurn.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The values are row numbers of the retention picker, so their order must match its rows. The
// tests see them stored as days: oneDay as 1, oneMonth as 30, threeMonths as 90 and forever as 0.
enum Choice { oneDay, oneWeek, oneMonth, threeMonths, forever };

// A library with three captures two days old (plain, favourite, tagged) and a new one.
class HistorySettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The store reads its retention from the defaults the page writes, the fixture's own.
        Prefs::registerDefaults(*f.defaults);
        store = std::make_unique<HistoryStore>(folder.path() + "/History", *f.defaults);
        // Two days is past the one-day limit but well within the default month, so nothing is due
        // for deletion until a test shortens the period.
        const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-2);
        add("plain", old);
        // The returned reference points into the list and may dangle after the next add, so it is
        // used at once.
        add("favourite", old).favorite = true;
        add("tagged", old).tags = QStringList{"work"};
        add("new", QDateTime::currentDateTimeUtc());
        for (const HistoryItem& item : std::as_const(seeded))
            store->insert(item);
        f.environment.history = store.get();
        // The answer is read when the question is asked, so a test can change it between two
        // actions.
        f.environment.confirm = [this](const SettingsEnvironment::Question& q, QWidget*) {
            questions << q.title + " | " + q.text;
            return answer;
        };
        // Built last, because the page receives the environment with the store and the callback
        // already in place.
        page = std::make_unique<HistorySettings>(f.environment);
    }
    // Runs before the members are destroyed, so no index write is still under way when the
    // temporary folder is deleted.
    void TearDown() override { store->waitForIndexWrites(); }

    HistoryItem& add(const QString& name, const QDateTime& date) {
        HistoryItem item;
        item.id = QUuid::createUuid();
        item.date = date;
        item.fileName = name + ".png";
        seeded << item;
        return seeded.last();
    }
    // Sorted, so that comparisons do not depend on the order in which the store keeps its items.
    QStringList names() const {
        QStringList out;
        for (const HistoryItem& item : store->items())
            out << item.fileName;
        out.sort();
        return out;
    }

    // Members are destroyed from the bottom up: the page goes before the store it shows, and the
    // store before its folder and defaults.
    SettingsFixture f;
    QTemporaryDir folder;
    std::unique_ptr<HistoryStore> store;
    QList<HistoryItem> seeded;
    std::unique_ptr<HistorySettings> page;
    QStringList questions;
    bool answer = true;
};

} // namespace

TEST_F(HistorySettingsTest, AShorterRetentionAsksWithTheCountAndDeletesOnlyWhatItSaid) {
    EXPECT_EQ(page->retentionPicker()->currentText(), "1 month");
    EXPECT_EQ(page->countText()->text(), "4");
    page->chooseRetention(oneDay);
    ASSERT_EQ(questions.size(), 1);
    // Three captures are older than a day, but the favourite and the tagged one are exempt, so the
    // question must say 1.
    EXPECT_TRUE(questions[0].startsWith("Delete 1 capture older than 1 day?"))
        << questions[0].toStdString();
    EXPECT_EQ(names(), QStringList({"favourite.png", "new.png", "tagged.png"}));
    EXPECT_EQ(page->countText()->text(), "3");
    EXPECT_EQ(f.defaults->integer("historyRetentionDays"), 1);
}

TEST_F(HistorySettingsTest, CancelKeepsEveryCaptureAndThePreviousChoice) {
    answer = false;
    SettingsPicker* picker = page->retentionPicker();
    picker->setCurrentIndex(oneDay); // as the pop-up leaves it when the user picks
    page->chooseRetention(oneDay);
    EXPECT_EQ(questions.size(), 1);
    EXPECT_EQ(store->items().size(), 4);
    // The picker already showed the new row when the question came, so cancelling has to move it
    // back as well as leave the stored value alone.
    EXPECT_EQ(picker->currentText(), "1 month");
    EXPECT_EQ(f.defaults->integer("historyRetentionDays"), 30);

    // The wheel over the picker scrolls the page, as the settings window shows it; it never
    // picks a retention.
    QScrollArea area;
    area.setWidgetResizable(true);
    // The scroll area takes ownership of the page, which the unique_ptr also holds. It must be
    // taken out again before the area is destroyed, or the page would be deleted twice.
    area.setWidget(page.get());
    area.resize(400, 120);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    area.ensureWidgetVisible(picker);
    // The direction alternates, so a picker that reacted to the wheel could not hide it by already
    // being at one end. The position is mapped afresh on each turn because the page may have
    // scrolled.
    for (int i = 0; i < 20; ++i)
        WheelTurn::turn(&area, picker->mapTo(&area, QPoint(5, 5)), i % 2 ? -1 : 1);
    area.takeWidget();
    EXPECT_EQ(picker->currentText(), "1 month");
    EXPECT_EQ(store->items().size(), 4);
    EXPECT_EQ(questions.size(), 1);
}

TEST_F(HistorySettingsTest, ForeverAndLongerPeriodsDeleteNothingAndAskNothing) {
    page->chooseRetention(forever);
    EXPECT_EQ(f.defaults->integer("historyRetentionDays"), 0);
    // This is shorter than forever, yet no capture is older than 90 days, so there is nothing to
    // ask about.
    page->chooseRetention(threeMonths);
    EXPECT_EQ(f.defaults->integer("historyRetentionDays"), 90);
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(store->items().size(), 4);
}

TEST_F(HistorySettingsTest, AStoredRetentionOfNoChoiceSelectsNone) {
    f.defaults->setInteger("historyRetentionDays", 14);
    HistorySettings other(f.environment);
    // Fourteen days matches no row. The picker stays without a selection, and opening the page
    // neither rounds the value nor deletes captures.
    EXPECT_EQ(other.retentionPicker()->currentIndex(), -1);
    EXPECT_EQ(store->items().size(), 4);
}

TEST_F(HistorySettingsTest, ClearingAsksEvenWhenEmptyAndCancelKeepsEverything) {
    answer = false;
    page->clearButton()->click();
    ASSERT_EQ(questions.size(), 1);
    // Clearing counts all four captures; being a favourite or tagged gives no exemption here.
    EXPECT_TRUE(questions[0].contains("moves 4 stored captures to the Trash"));
    EXPECT_EQ(store->items().size(), 4);

    answer = true;
    page->confirmClear();
    EXPECT_TRUE(store->items().isEmpty());
    EXPECT_EQ(page->countText()->text(), "0");
    page->confirmClear();
    // One question from the cancelled click, one from the accepted clearing and one from the empty
    // library.
    ASSERT_EQ(questions.size(), 3);
    EXPECT_TRUE(questions[2].startsWith("Clear all capture history? | This moves 0 stored"));
}
