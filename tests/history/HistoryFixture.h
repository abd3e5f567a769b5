#pragma once

#include "history/HistoryStore.h"
#include "support/TestDefaults.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// A library folder and user defaults (in memory, registered) of its own for each test.
class HistoryFixture : public ::testing::Test {
protected:
    HistoryFixture() {
        // Fixtures are dated in the past; tests that prune set their own period.
        defaults->setInteger("historyRetentionDays", 0);
    }

    HistoryStore& open() {
        store = std::make_unique<HistoryStore>(folder, *defaults);
        return *store;
    }
    // Another store over the same folder and defaults, as the next launch would open it.
    std::unique_ptr<HistoryStore> reopen() const {
        if (store)
            store->waitForIndexWrites();
        return std::make_unique<HistoryStore>(folder, *defaults);
    }

    // The store saves its index in the background: reading a file waits for that first.
    QByteArray readFile(const QString& name) const {
        if (store)
            store->waitForIndexWrites();
        QFile f(folder + "/" + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void writeFile(const QString& name, const QByteArray& bytes) const {
        QDir().mkpath(folder);
        QFile f(folder + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // Waits until no PNG write of the store is still running.
    bool waitForWrites(const QUuid& id) {
        for (int i = 0; i < 500 && store->isWritePending(id); ++i) {
            QSignalSpy written(store.get(), &HistoryStore::imageWritten);
            QSignalSpy failed(store.get(), &HistoryStore::imageWriteFailed);
            if (!store->isWritePending(id))
                break;
            written.wait(20);
        }
        return !store->isWritePending(id);
    }

    static ScreenImage image(int width, int height, double scale = 1, QRgb color = 0xff3366cc) {
        QImage bitmap(width, height, QImage::Format_ARGB32);
        bitmap.fill(color);
        return {bitmap, scale};
    }

    static HistoryItem item(const QString& fileName, CaptureKind kind, qint64 ageDays) {
        HistoryItem it;
        it.id = QUuid::createUuid();
        it.date = QDateTime::currentDateTimeUtc().addDays(-ageDays);
        it.kind = kind;
        it.fileName = fileName;
        it.pixelWidth = 10;
        it.pixelHeight = 10;
        return it;
    }

    std::unique_ptr<Defaults> defaults = registeredDefaults();
    QTemporaryDir tmp;
    QString folder = tmp.path() + "/History";
    std::unique_ptr<HistoryStore> store;
};
