// The Studio's file dialogs: a short window title, and the chooser's message inside the
// dialog above its rows.
#include "studio/window/DialogFileChooser.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Holds what was read from the dialog while it was open. The defaults stay if no dialog appeared,
// so a comparison with a non-empty title then fails.
struct Seen {
    QString title;
    QString message; // none: no message label
    bool messageAboveTheRows = false;
};

// Asks through `ask`, looks at the dialog as it shows, keeps a picture of it when STUDIO_SHOTS
// names a folder, and cancels it.
Seen look(const std::function<std::optional<QString>()>& ask, const QString& shot) {
    Seen seen;
    // Queued before the request because asking blocks inside the modal dialog's own event loop,
    // and that loop is what runs this callback.
    QTimer::singleShot(0, qApp, [&] {
        QFileDialog* dialog = nullptr;
        // The timer can fire before the dialog is up, so this polls until the active modal widget
        // is a visible file dialog.
        if (!QTest::qWaitFor([&] {
                dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                return dialog && dialog->isVisible();
            }))
            return;
        seen.title = dialog->windowTitle();
        if (auto* label = dialog->findChild<QLabel*>(QStringLiteral("chooserMessage"))) {
            seen.message = label->text();
            // This is the object name of the folder box in Qt's own widget dialog. Geometry is
            // relative to the parent, so the comparison relies on both widgets sharing one.
            const auto* rows = dialog->findChild<QWidget*>(QStringLiteral("lookInCombo"));
            seen.messageAboveTheRows =
                rows && label->isVisible() && label->geometry().bottom() < rows->geometry().top();
        }
        if (const QString keep = qEnvironmentVariable("STUDIO_SHOTS"); !keep.isEmpty()) {
            QTest::qWait(100);
            dialog->grab().save(keep + "/" + shot + ".png");
        }
        // Closing comes last because it lets the blocked request return, with an empty result.
        dialog->reject();
    });
    EXPECT_FALSE(ask());
    return seen;
}

} // namespace

TEST(DialogFileChooser, TheMessageIsShownInsideUnderAShortTitle) {
    QTemporaryDir dir;
    DialogFileChooser chooser;
    StudioFileChooser::Request open;
    open.title = "Open Video in Studio";
    open.message =
        "Choose a video to edit in Studio. Vistrel works on a copy; the original isn't changed.";
    open.folder = dir.path();
    open.filter = "Movies (*.mp4)";
    const Seen withMessage = look([&] { return chooser.openFile(open); }, "chooser-message");
    EXPECT_EQ(withMessage.title, open.title);
    EXPECT_EQ(withMessage.message, open.message);
    EXPECT_TRUE(withMessage.messageAboveTheRows);

    // No message is set here, so the text read back must stay empty.
    StudioFileChooser::Request save;
    save.title = "Save Subtitles";
    save.folder = dir.path();
    save.fileName = "Studio Recording.srt";
    save.filter = "SubRip subtitles (*.srt)";
    const Seen plain = look([&] { return chooser.saveFile(save); }, "chooser-plain");
    EXPECT_EQ(plain.title, save.title);
    EXPECT_TRUE(plain.message.isEmpty());
}
