#pragma once

#include "app/Defaults.h"
#include "app/Prefs.h"
#include "app/StandIn.h"
#include "history/HistoryStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// A library folder of its own for each test, and items to seed it with.
class LibraryFixture : public ::testing::Test {
protected:
    void SetUp() override {
        QFile::remove(Defaults::shared().fileName());
        Defaults::shared().reloadForTesting();
        Prefs::registerDefaults();
        Defaults::shared().setInteger("historyRetentionDays", 0);
        StandIn::clearCalls();
        folder = tmp.path() + "/History";
        store = std::make_unique<HistoryStore>(folder);
    }

    void writeFile(const QString& name, const QByteArray& bytes = "x") const {
        QDir().mkpath(folder);
        QFile f(folder + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    void writePng(const QString& name, QSize size = {40, 30}) const {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(0xff3366cc);
        ASSERT_TRUE(image.save(folder + "/" + name, "png"));
    }
    bool exists(const QString& name) const { return QFile::exists(folder + "/" + name); }

    static HistoryItem item(CaptureKind kind, const QString& fileName, qint64 ageSeconds = 60) {
        HistoryItem it;
        it.id = QUuid::createUuid();
        it.date = QDateTime::currentDateTimeUtc().addSecs(-ageSeconds);
        it.kind = kind;
        it.fileName = fileName;
        it.pixelWidth = 40;
        it.pixelHeight = 30;
        return it;
    }

    // Inserts items so that the first of `items` ends up first (newest) in the store.
    void seed(const QList<HistoryItem>& items) {
        for (qsizetype i = items.size() - 1; i >= 0; --i)
            store->insert(items[i]);
    }

    QTemporaryDir tmp;
    QString folder;
    std::unique_ptr<HistoryStore> store;
};
