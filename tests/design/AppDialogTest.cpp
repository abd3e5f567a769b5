// The application's own question dialog: sized to its texts, buttons inside its margins, and
// Return and Esc answering as the question's kind says.
#include "design/AppDialog.h"
#include "design/controls/PrimaryButtonStyle.h"
#include "design/controls/SecondaryButtonStyle.h"

#include <QFontMetrics>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The widget's rectangle in `dialog`'s coordinates.
QRect inDialog(const QWidget* widget, const QWidget* dialog) {
    // Maps the widget's own origin, because pos() would be relative to its direct parent, which
    // need not be the dialog.
    return QRect(widget->mapTo(dialog, QPoint()), widget->size());
}

TEST(AppDialogTest, SizedToItsTextsWithItsButtonsInsideTheMargins) {
    const struct {
        const char* title;
        const char* message;
        const char* accept;
        bool destructive;
    } cases[] = {
        {"Clear all capture history?",
         "This moves 1234 stored captures to the Trash. Files you saved elsewhere are not "
         "affected.",
         "Clear History", true},
        {"Delete 12 captures older than 1 week?",
         "Captures that are favourites or have tags are kept. This can't be undone.", "Delete",
         true},
        {"Add Tag", "", "Add", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        AppDialog dialog(c.title, c.message, c.accept, c.destructive);
        dialog.show();
        // Sizes and visibility are read only once the dialog is on screen, when its layout has
        // been applied.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        EXPECT_EQ(dialog.windowTitle(), c.title);
        EXPECT_GE(dialog.width(), AppDialog::kMinWidth);
        EXPECT_LE(dialog.width(), AppDialog::kMaxWidth);
        // The title on one line, whole.
        const QLabel* title = dialog.titleLabel();
        EXPECT_LE(QFontMetrics(title->font()).horizontalAdvance(title->text()), title->width());
        // The message's lines all shown.
        const QLabel* message = dialog.messageLabel();
        // An empty message, as in "Add Tag", must hide its label; isVisible() is also false for
        // any label of a dialog not yet shown.
        EXPECT_EQ(message->isVisible(), QString(c.message).size() > 0);
        if (message->isVisible())
            EXPECT_GE(message->height(), message->heightForWidth(message->width()));
        for (const QWidget* button : {static_cast<QWidget*>(dialog.acceptButton()),
                                      static_cast<QWidget*>(dialog.cancelButton())}) {
            const QRect r = inDialog(button, &dialog);
            // QRect::bottom() is the last row inside the button, so the difference is one more
            // than the free rows: bottom() 179 in a dialog 193 high gives 14, with 13 rows below.
            // right() counts the same way.
            EXPECT_GE(dialog.height() - r.bottom(), 14) << "above the bottom edge";
            EXPECT_GE(dialog.width() - r.right(), 14);
        }
        EXPECT_EQ(dialog.acceptButton()->isRecord(), c.destructive) << "red when it destroys";
        EXPECT_EQ(dialog.acceptButton()->text(), c.accept);
        EXPECT_EQ(dialog.cancelButton()->text(), "Cancel");
        // Setting DUMP saves a picture of each case for viewing by eye; the accept texts differ,
        // so no picture replaces another.
        if (qEnvironmentVariableIsSet("DUMP"))
            dialog.grab().save(QStringLiteral("/tmp/app_dialog_%1.png").arg(c.accept));
    }
}

TEST(AppDialogTest, ReturnAnswersWithTheDefaultAndEscCancels) {
    // Return cancels a destructive question, so a hasty key press destroys nothing, and accepts
    // any other. Esc rejects both kinds.
    const struct {
        bool destructive;
        Qt::Key key;
        int result;
    } cases[] = {
        {true, Qt::Key_Return, QDialog::Rejected},  {true, Qt::Key_Escape, QDialog::Rejected},
        {false, Qt::Key_Return, QDialog::Accepted}, {false, Qt::Key_Enter, QDialog::Accepted},
        {false, Qt::Key_Escape, QDialog::Rejected},
    };
    for (const auto& c : cases) {
        AppDialog dialog("Question?", "Detail.", "Go", c.destructive);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        // A new dialog's result is already 0, the value of Rejected. Starting from -1 makes an
        // ignored key fail the check instead of passing as a cancel.
        dialog.setResult(-1);
        QTest::keyClick(&dialog, c.key);
        EXPECT_EQ(dialog.result(), c.result) << c.destructive << " " << c.key;
    }
}

} // namespace
