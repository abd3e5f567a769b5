// The all-in-one capture bar on a real X display: the selection overlay, not the bar, is the
// active window while the user picks a button, and the bar's icon-only buttons still show
// their tool tips when the pointer rests on them.
#include "support/DriverProcess.h"
#include "support/E2ESession.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

TEST(BarTipsE2E, IconButtonsShowTheirToolTipsWhileTheOverlayIsActive) {
    E2ESession session;
    ASSERT_TRUE(session.ok()) << session.error().toStdString();
    DriverProcess driver("SelectionDriver", {"allinone", "tips"}, session.environment());
    ASSERT_TRUE(driver.started());
    ASSERT_FALSE(driver.line("ready", 15000).isEmpty()) << driver.output().toStdString();

    // The bar shows once an area is drawn; every icon button is reported in one poll.
    ASSERT_EQ(session
                  .xdotool({"mousemove", "300", "200", "mousedown", "1", "mousemove", "400", "250",
                            "mousemove", "500", "300", "mouseup", "1"})
                  .exitCode,
              0);
    ASSERT_FALSE(driver.line("icon ", 15000).isEmpty()) << driver.output().toStdString();
    struct Icon {
        int x, y;
        QString tip;
    };
    QList<Icon> icons;
    static const QRegularExpression pattern("^icon (-?\\d+) (-?\\d+) (.+)$");
    for (const QString& line : driver.output().split('\n'))
        if (const auto m = pattern.match(line); m.hasMatch())
            icons.append({m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3)});
    ASSERT_GE(icons.size(), 3) << driver.output().toStdString();

    for (const Icon& icon : {icons.first(), icons.last()}) {
        ASSERT_EQ(session.xdotool({"mousemove", QString::number(icon.x), QString::number(icon.y)})
                      .exitCode,
                  0);
        EXPECT_FALSE(driver.line("tip " + icon.tip, 15000).isEmpty())
            << icon.tip.toStdString() << "\n"
            << driver.output().toStdString();
    }
    ASSERT_EQ(session.xdotool({"key", "Escape"}).exitCode, 0);
    EXPECT_FALSE(driver.line("result cancelled", 10000).isEmpty()) << driver.output().toStdString();
}

} // namespace
