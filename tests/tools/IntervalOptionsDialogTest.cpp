// The interval capture's options dialog: its defaults, and the line that says what stops a
// run early, the tray's timer or, without a tray, the pill that stands in for it.
#include "tools/IntervalOptionsDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

TEST(IntervalOptionsDialogTest, SaysWhatStopsTheRunWithAndWithoutATray) {
    for (const bool tray : {true, false}) {
        SCOPED_TRACE(tray);
        IntervalOptionsDialog dialog(tray);
        QStringList texts;
        for (const QLabel* label : dialog.findChildren<QLabel*>())
            texts << label->text();
        const QString explanation = IntervalOptionsDialog::explanation(tray);
        EXPECT_TRUE(texts.contains(explanation));
        EXPECT_TRUE(explanation.startsWith("Frames are saved to a new folder in your save "
                                           "location."));
        EXPECT_EQ(explanation.contains("the timer in the tray"), tray);
        EXPECT_EQ(explanation.contains("\u201CStop interval capture\u201D pill"), !tray);
        const IntervalOptions options = dialog.options();
        EXPECT_EQ(options.seconds, 5);
        EXPECT_EQ(options.count, 60);
        EXPECT_TRUE(options.timelapse);
        if (qEnvironmentVariableIsSet("DUMP")) {
            dialog.adjustSize();
            dialog.grab().save(
                QStringLiteral("/tmp/interval_options_%1.png").arg(tray ? "tray" : "pill"));
        }
    }
}

} // namespace
