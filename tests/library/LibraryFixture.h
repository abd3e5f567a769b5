#pragma once

#include "history/HistoryFixture.h"
#include "shell/Services.h"

#include <QImage>

// A library folder of its own for each test, opened, and items to seed it with.
class LibraryFixture : public HistoryFixture {
protected:
    void writePng(const QString& name, QSize size = {40, 30}) const {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(0xff3366cc);
        ASSERT_TRUE(image.save(folder + "/" + name, "png"));
    }
    // Waits for the index saved in the background first, like readFile().
    bool exists(const QString& name) const {
        if (store)
            store->waitForIndexWrites();
        return QFile::exists(folder + "/" + name);
    }

    // A 40 × 30 item, `ageSeconds` old.
    static HistoryItem item(CaptureKind kind, const QString& fileName, qint64 ageSeconds = 60) {
        HistoryItem it = HistoryFixture::item(fileName, kind, 0);
        it.date = QDateTime::currentDateTimeUtc().addSecs(-ageSeconds);
        it.pixelWidth = 40;
        it.pixelHeight = 30;
        return it;
    }

    // Inserts items so that the first of `items` ends up first (newest) in the store.
    void seed(const QList<HistoryItem>& items) {
        for (qsizetype i = items.size() - 1; i >= 0; --i)
            store->insert(items[i]);
    }

    // What the application hands the Library: the navigator its items open through, over
    // the test's own library and defaults.
    Services services{*defaults, open()};
    Navigator& navigator = services.navigator();
};
