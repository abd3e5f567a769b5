#pragma once

#include "design/Appearance.h"

#include <QApplication>
#include <QFont>
#include <QPalette>
#include <QStyleFactory>
#include <gtest/gtest.h>

// The application's dark appearance (style, palette and font) for one test; the test
// process's own comes back afterwards, so that other tests draw as before.
class AppearanceFixture : public ::testing::Test {
protected:
    void SetUp() override {
        savedPalette = QApplication::palette();
        savedFont = QApplication::font();
        Appearance::applyDark();
    }
    void TearDown() override {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(savedPalette);
        QApplication::setFont(savedFont);
    }

private:
    QPalette savedPalette;
    QFont savedFont;
};
