#pragma once

#include "quickaccess/QuickAccessCard.h"
#include "quickaccess/QuickAccessManager.h"
#include "quickaccess/QuickAccessPanel.h"
#include "support/TestLogLines.h"
#include "support/TestServices.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

// A manager of its own on the offscreen screen (800 × 600) over a library and user defaults
// of the test's own, emptied around every test.
class QuickAccessFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        defaults.setString("saveDirectory", dir.path());
        defaults.setString("overlayScreen", "main");
        savedServices = manager().services;
        empty();
        logStart = TestLogLines::read().size();
    }

    void TearDown() override {
        empty();
        manager().services = savedServices;
    }

    QuickAccessManager& manager() { return services.cards(); }

    // Takes every card off the stack and forgets every closed one.
    void empty() {
        QuickAccessManager& m = manager();
        while (!m.cards().isEmpty())
            m.dismiss(m.cards().first(), false, -1);
        while (m.hasRecentlyClosed()) {
            m.restoreRecentlyClosed();
            m.dismiss(m.cards().first(), false, -1);
        }
        QTest::qWait(QuickAccessManager::slideOutMs + 50);
    }

    static ScreenImage image(int w, int h, QColor color = Qt::darkCyan) {
        QImage bitmap(w, h, QImage::Format_ARGB32_Premultiplied);
        bitmap.fill(color);
        return ScreenImage{bitmap, 1.0};
    }

    QuickAccessCard* present(const QuickAccessEntry& entry) {
        manager().present(entry);
        return manager().cards().first();
    }

    // Waits until every card's panel has reached its place.
    bool settled() {
        return QTest::qWaitFor(
            [this] {
                for (QuickAccessCard* card : manager().cards())
                    if (card->isShown() && card->panel()->geometry() != card->targetFrame())
                        return false;
                return true;
            },
            3000);
    }

    // Events of `name` logged since SetUp.
    QList<QJsonObject> logged(const QString& name) const {
        QList<QJsonObject> out;
        const QList<QJsonObject> all = TestLogLines::read();
        for (qsizetype i = logStart; i < all.size(); ++i)
            if (all[i].value("event").toString() == name)
                out << all[i];
        return out;
    }
    QStringList hudTitles() const {
        QStringList titles;
        for (const QJsonObject& line : logged("hud"))
            titles << line.value("title").toString();
        return titles;
    }

    // The application's services: the cards and the navigator their buttons open windows
    // with, the library they write back to and the user defaults they follow.
    TestServices app;
    Services& services = app.services;
    HistoryStore& history = app.history;
    Defaults& defaults = *app.defaults;
    QTemporaryDir dir;
    qsizetype logStart = 0;
    QuickAccessManager::Services savedServices;
};
