/*
 * Puts cards on screen through the fixture's `present`, acts on them by method call or pointer,
 * and then checks the card, its view, the HUD messages, the clipboard, files on disk, the history
 * store and the windows that open. Results of copying, saving and redacting, and library writes,
 * are waited for with `QTest::qWaitFor`, which keeps the event loop running so that finished
 * background work can reach the card. Settings go through `defaults` and are changed before the
 * card or action they should affect. The overlap test differs from the rest: it builds a
 * `CardModel` and a `QuickAccessCardView` directly, without the manager, to go through many card
 * shapes.
 */
#include "QuickAccessFixture.h"

#include "annotate/document/AnnotateDocument.h"
#include "annotate/window/AnnotateWindow.h"
#include "annotate/window/AnnotateWindowController.h"
#include "design/HUD.h"
#include "design/HUDView.h"
#include "export/ImageExport.h"
#include "history/HistoryStore.h"
#include "media/MediaFixtures.h"
#include "pin/PinController.h"
#include "quickaccess/CardModel.h"
#include "quickaccess/QuickAccessCardView.h"
#include "quickaccess/QuickAccessLayout.h"
#include "recording/editor/VideoEditorWindow.h"
#include "recording/editor/VideoEditorWindowController.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QPromise>
#include <QSignalSpy>
#include <QToolTip>

namespace {
// Initialised at namespace scope so that the call runs during static initialisation, before a test
// body starts.
const bool logOn = TestLogLines::enable();

// Adds ways to look at a card from outside: whether the manager still lists it, which file a drag
// would offer, and what the HUD says below its title.
class QuickAccessCardTest : public QuickAccessFixture {
protected:
    // Pins outlive the card they came from, so a test that pins has to have them closed here. The
    // loop walks its own copy of the list, so closing a pin cannot change the list under the
    // iteration.
    void TearDown() override {
        for (PinController* pin : QList<PinController*>(PinController::all(services.windows())))
            pin->close();
        // Comes last because the loop above still needs the fixture's `services`.
        QuickAccessFixture::TearDown();
    }

    // Compares the pointer with the manager's list and does not follow it, so a test may ask this
    // about a card that has already been destroyed.
    bool gone(QuickAccessCard* card) { return !manager().cards().contains(card); }

    // Returns the path even when the file cannot be opened; the EXPECT then marks the test as
    // failed without stopping it. The file is closed when `file` goes out of scope, so its bytes
    // are on disk before the caller uses the path. Empty bytes give an empty file.
    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // The caller owns what `dragData` returns, so the unique_ptr frees it after the path has been
    // taken. A card that offers nothing gives an empty string, which no real path equals.
    static QString dragPath(QuickAccessCard* card) {
        std::unique_ptr<QMimeData> data(card->dragData());
        if (!data || data->urls().isEmpty())
            return {};
        return data->urls().first().toLocalFile();
    }

    // The cast gives null both when no panel is shown and when the panel is of another kind, and
    // the result is then an empty string, so a `contains` check fails cleanly instead of crashing.
    static QString hudDetail() {
        auto* view = dynamic_cast<HUDView*>(HUD::currentPanel());
        return view ? view->displayedDetail() : QString();
    }
};

TEST_F(QuickAccessCardTest, CopyPutsThePngOnTheClipboardAndClosesAfterTheAction) {
    // Without this, a PNG left by an earlier test could end the wait below before this card has
    // copied anything.
    QGuiApplication::clipboard()->clear();
    // The four parts of an entry are the image, the id of its library item, the path of its saved
    // file and its media attachment. Empty braces leave a part out.
    QuickAccessCard* card = present({image(64, 48), {}, {}, {}});
    card->copy();
    EXPECT_TRUE(gone(card)) << "close-after-action is on by default";
    // Asks the clipboard afresh on each call, since the data object held before the copy may be
    // replaced by it.
    const auto png = [] {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        return data ? data->data("image/png") : QByteArray();
    };
    // The card may be gone before its PNG arrives, so the test polls for the bytes instead of
    // reading them right after `copy`.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !png().isEmpty(); }, 5000));
    const QImage copied = QImage::fromData(png(), "PNG");
    EXPECT_EQ(copied.size(), QSize(64, 48));
    EXPECT_TRUE(hudTitles().contains("Copied to clipboard"));

    // The setting is changed after the first card has closed, so the same action is seen with both
    // values.
    defaults.setBool("overlayCloseAfterAction", false);
    QuickAccessCard* staying = present({image(64, 48), {}, {}, {}});
    staying->copy();
    EXPECT_FALSE(gone(staying));
}

TEST_F(QuickAccessCardTest, SaveWritesANewDefaultFileAndRemembersIt) {
    // Keeps the card in place after the save, so that its entry can still be read.
    defaults.setBool("overlayCloseAfterAction", false);
    // The content is no picture, which does not matter: the save has to make a new file from the
    // card's image and let go of this path.
    const QString earlier = writeFile("earlier.png", "x");
    QuickAccessCard* card = present({image(30, 20), {}, earlier, {}});
    card->save(false);
    // The entry takes the new path once the file has been written, so a changed path is the sign
    // that the save is done.
    ASSERT_TRUE(QTest::qWaitFor([&] { return card->entry().savedURL != earlier; }, 5000));
    const QFileInfo saved(*card->entry().savedURL);
    EXPECT_TRUE(saved.isFile());
    EXPECT_EQ(saved.absolutePath(), QDir(dir.path()).absolutePath());
    EXPECT_TRUE(saved.fileName().startsWith("Screenshot ")) << saved.fileName().toStdString();
    EXPECT_EQ(QImage(saved.filePath()).size(), QSize(30, 20));
    EXPECT_TRUE(hudTitles().contains("Saved to " + QDir(dir.path()).dirName()));

    // A folder that cannot be written keeps the card and its entry.
    defaults.setString("saveDirectory", "/proc/no-such-folder");
    // Read after the first save, so it holds the path of the new file, not `earlier`. A failed
    // save must leave exactly this value.
    const auto before = card->entry().savedURL;
    card->save(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return hudTitles().contains("Could not save"); }, 5000));
    EXPECT_EQ(card->entry().savedURL, before);
    EXPECT_FALSE(gone(card));
}

TEST_F(QuickAccessCardTest, AFailedMediaSaveShowsItsRealReason) {
    // The copy runs on a worker, whose failure reaches the card wrapped by QtConcurrent; the
    // message is the reason inside it, not a generic text.
    // A real movie: the editor opens only a file it finds playable.
    const QString video = writeFile("clip.mp4", {});
    // Overwrites the empty file made above, which was needed for its path in the test's folder.
    writeClip(video, ClipSpec{});
    // The attachment holds the card's own file, the video behind it, the length in seconds and
    // whether it is a GIF. For a plain recording the first two are the same file.
    QuickAccessCard* card =
        present({image(320, 200), {}, {}, MediaAttachment{video, video, 65, false}});
    defaults.setString("saveDirectory", "/proc/no-such-folder");
    card->save(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return hudTitles().contains("Could not save"); }, 5000));
    // Finding the folder's path in the detail shows that the worker's own error came through,
    // since a generic text could not name it.
    EXPECT_TRUE(hudDetail().contains("/proc/no-such-folder")) << hudDetail().toStdString();
    EXPECT_FALSE(gone(card));
}

TEST_F(QuickAccessCardTest, DragOffersTheSavedFileUnderItsNewNameAndNeverAMissingOne) {
    const QString saved = writeFile("Screenshot 1.png", "png");
    QuickAccessCard* card = present({image(30, 20), {}, saved, {}});
    EXPECT_EQ(dragPath(card), saved);

    const QString renamed = dir.filePath("A Title.png");
    ASSERT_TRUE(QFile::rename(saved, renamed));
    // The card does not watch the disk: the manager is told of the rename and passes the new path
    // on to the entry that held the old one.
    manager().savedFileRenamed(saved, renamed);
    EXPECT_EQ(dragPath(card), renamed);

    // The saved copy was moved away: a drag file of the image is made instead.
    ASSERT_TRUE(QFile::remove(renamed));
    const QString made = dragPath(card);
    ASSERT_FALSE(made.isEmpty());
    // The path must lie in the export's drag folder, so the substitute does not turn up among the
    // user's saved files.
    EXPECT_TRUE(made.startsWith(ImageExport::dragFolder()));
    EXPECT_EQ(QImage(made).size(), QSize(30, 20));
    EXPECT_EQ(dragPath(card), made) << "made once and reused";
}

TEST_F(QuickAccessCardTest, RedactionFinishingAfterCloseStillReachesTheLibrary) {
    const HistoryItem item = history.add(image(50, 40), CaptureKind::area);
    const QString saved = writeFile("Screenshot 2.png", "png");
    // Lets the test decide when the redaction ends: the future stays unfinished until `finish` is
    // called below, which leaves time to close the card first.
    QPromise<ImageRedaction::Result> promise;
    // Holds the promise by reference, so the promise has to live until the redaction is over.
    manager().services.redact = [&promise](const ScreenImage&) { return promise.future(); };

    QuickAccessCard* card = present({image(50, 40), item.id, saved, {}});
    card->redact();
    EXPECT_FALSE(card->autoClosePending());
    // `value` gives an empty string for an index out of range, so with no titles, where the index
    // is -1, the check fails instead of reading outside the list.
    EXPECT_EQ(hudTitles().value(hudTitles().size() - 1), "Redacting\u2026");
    // From here on the card pointer must not be used; the result has to reach the library and the
    // remembered entry without it.
    card->close();

    QSignalSpy written(&history, &HistoryStore::imageWritten);
    promise.start();
    // A result is the new image, a summary of what was found and the number of findings. The
    // summary goes into the HUD title: "1 email" becomes "Redacted 1 email".
    promise.addResult(ImageRedaction::Result{image(50, 40, Qt::black), "1 email", 1});
    promise.finish();
    ASSERT_TRUE(QTest::qWaitFor([&] { return hudTitles().contains("Redacted 1 email"); }, 5000));
    EXPECT_TRUE(hudDetail().contains("not redacted")) << hudDetail().toStdString();
    // The item's first PNG and then its replacement are written in the background.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Looks through the signals recorded so far on each poll, so one that came during an
            // earlier wait still counts. Those whose second argument is false do not end the wait.
            return std::any_of(written.begin(), written.end(),
                               [](const QList<QVariant>& args) { return args.at(1).toBool(); });
        },
        5000));
    EXPECT_EQ(QImage(history.filePath(item)).pixelColor(5, 5), QColor(Qt::black));
    // Restoring the card shows the redacted image (read back from the library, which holds
    // it), with no saved file to offer.
    const QuickAccessEntry remembered = manager().recentlyClosed().last();
    // The saved file still shows the unredacted picture, so the remembered entry must not bring it
    // back.
    EXPECT_FALSE(remembered.savedURL.has_value());
    manager().restoreRecentlyClosed();
    EXPECT_EQ(manager().cards().first()->image().image.pixelColor(5, 5), QColor(Qt::black));
}

TEST_F(QuickAccessCardTest, ACardKeepsOnlyItsThumbnailOnceTheLibraryHoldsItsImage) {
    // Much larger than a card, so the thumbnail and the full image can be told apart by size.
    const ScreenImage big = image(1600, 1000, Qt::darkRed);
    const HistoryItem item = history.add(big, CaptureKind::area);
    QuickAccessCard* card = present({big, item.id, {}, {}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return card->entry().image.isNull(); }, 5000))
        << "the full image is let go once the library's file is written";
    // Twice the card's size (covering it, so a pixel more on one side after rounding).
    const QSize thumbnail = card->model()->image().image.size();
    // The extra pixel allows for rounding: a card 110 points high may have a thumbnail up to 221
    // pixels high.
    EXPECT_LE(thumbnail.width(), card->cardSize().width() * 2 + 1);
    EXPECT_LE(thumbnail.height(), card->cardSize().height() * 2 + 1);
    // The size text has to keep describing the capture, not the thumbnail that the model now
    // holds.
    EXPECT_EQ(card->model()->info(), "1600 \u00D7 1000");
    // Actions read it back whole.
    EXPECT_EQ(card->image().image.size(), QSize(1600, 1000));
    EXPECT_EQ(card->image().image.pixelColor(10, 10), QColor(Qt::darkRed));

    // Remembered, the entry keeps the item only; restoring reads the image back.
    card->close();
    // Were the full image kept here, closed cards would go on holding their pictures in memory.
    EXPECT_TRUE(manager().recentlyClosed().last().image.isNull());
    manager().restoreRecentlyClosed();
    EXPECT_EQ(manager().cards().first()->image().image.size(), QSize(1600, 1000));

    // Without a library item, or with its file gone, nothing is let go.
    QuickAccessCard* loose = present({image(300, 200), {}, {}, {}});
    EXPECT_FALSE(loose->entry().image.isNull());
    const HistoryItem other = history.add(image(64, 48), CaptureKind::area);
    QuickAccessCard* pending = present({image(64, 48), other.id, {}, {}});
    // Checked right after presenting, with no wait in between, because the library writes its file
    // in the background and the image may be let go as soon as that is done.
    EXPECT_FALSE(pending->entry().image.isNull()) << "the file is not written yet";
}

TEST_F(QuickAccessCardTest, RedactionWithFindingsReplacesTheCardImageAndNothingFoundKeepsIt) {
    const QString saved = writeFile("Screenshot 3.png", "png");
    // Read by reference when a redaction starts, so it must be filled before each `redact`;
    // dereferencing it while empty would be undefined.
    std::optional<ImageRedaction::Result> next;
    manager().services.redact = [&next](const ScreenImage&) {
        return QtFuture::makeReadyFuture(*next);
    };
    QuickAccessCard* card = present({image(50, 40), {}, saved, {}});

    // A count of 0 with an empty summary stands for a search that found nothing.
    next = ImageRedaction::Result{image(50, 40), {}, 0};
    card->redact();
    // The future is already finished, yet the card may take up its result later through the event
    // loop, so the message is waited for.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return hudTitles().contains("Nothing sensitive found"); }, 3000));
    EXPECT_EQ(card->entry().savedURL, saved);

    next = ImageRedaction::Result{image(50, 40, Qt::black), "2 phone", 2};
    card->redact();
    ASSERT_TRUE(QTest::qWaitFor([&] { return hudTitles().contains("Redacted 2 phone"); }, 3000));
    // The saved file shows what has just been blacked out, so the entry lets go of it and a drag
    // cannot offer it.
    EXPECT_FALSE(card->entry().savedURL.has_value());
    EXPECT_EQ(card->model()->image().image.pixelColor(1, 1), QColor(Qt::black));
    EXPECT_FALSE(gone(card)) << "redacting keeps the card";
}

TEST_F(QuickAccessCardTest, AnEditorCropChangesTheThumbnailAndTheSizeText) {
    QuickAccessCard* card = present({image(200, 100), {}, {}, {}});
    EXPECT_EQ(card->model()->info(), "200 \u00D7 100");
    card->annotate();
    // Stops the test here if no editor opened, since `last` on an empty list is undefined.
    ASSERT_FALSE(services.windows().all<AnnotateWindowController>().isEmpty());
    AnnotateWindowController* editor = services.windows().all<AnnotateWindowController>().last();
    // Halves both sides, so 200 × 100 becomes 100 × 50.
    ASSERT_TRUE(editor->doc().resize(0.5));
    // Closing the editor is what hands the edited image back to the card.
    editor->window().close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return card->model()->info() == "100 \u00D7 50"; }, 3000))
        << card->model()->info().toStdString();
    EXPECT_EQ(card->entry().image.image.size(), QSize(100, 50));
    // Both images are 2:1, so the card stays 220 × 110 although its picture has half the width and
    // height.
    EXPECT_EQ(card->cardSize(), QSize(220, 110)) << "the card keeps its shape";
}

TEST_F(QuickAccessCardTest, AutoCloseWaitsWhileThePointerRestsOnTheCard) {
    QuickAccessCard* never = present({image(40, 40), {}, {}, {}});
    EXPECT_FALSE(never->autoClosePending()) << "0 seconds: cards stay";

    // Affects cards presented from now on. The first card was shown while the setting was 0 and
    // gets no timer from this change, which the last check confirms.
    defaults.setInteger("overlayAutoCloseSeconds", 1);
    QuickAccessCard* card = present({image(40, 40), {}, {}, {}});
    EXPECT_TRUE(card->autoClosePending());
    card->hover(true);
    EXPECT_FALSE(card->autoClosePending());
    // Leaving the card starts the countdown again; without that, a card once hovered would stay
    // for good.
    card->hover(false);
    EXPECT_TRUE(card->autoClosePending());
    EXPECT_TRUE(QTest::qWaitFor([&] { return gone(card); }, 5000));
    EXPECT_FALSE(gone(never));
}

TEST_F(QuickAccessCardTest, PinOpensAPinAndClosesTheCardWhateverTheSetting) {
    defaults.setBool("overlayCloseAfterAction", false);
    QuickAccessCard* card = present({image(40, 30), {}, {}, {}});
    card->pin();
    EXPECT_TRUE(gone(card));
    // Exactly one pin, so `first` below is the one this card opened. `TearDown` closes it.
    ASSERT_EQ(PinController::all(services.windows()).size(), 1);
    EXPECT_EQ(PinController::all(services.windows()).first()->image().image.size(), QSize(40, 30));
}

TEST_F(QuickAccessCardTest, MediaCardsShowTheirBadgeAndTheirOwnButtons) {
    const QString gif = writeFile("clip.gif", QByteArray(2000, 'g'));
    // A real movie: the editor opens only a file it finds playable.
    const QString video = writeFile("clip.mp4", {});
    writeClip(video, ClipSpec{});
    QuickAccessCard* gifCard =
        present({image(320, 200), {}, {}, MediaAttachment{gif, video, 12.4, true}});
    // 12.4 seconds are shown as whole seconds, 0:12, and the GIF flag puts "GIF" in front.
    EXPECT_EQ(gifCard->model()->badge(), QString("GIF  0:12"));
    // A media card shows the size of its file instead of the picture's: 2000 bytes read as 2 KB.
    EXPECT_EQ(gifCard->model()->info(), "2 KB");
    QuickAccessCardView* view = gifCard->view();
    EXPECT_NE(view->button("Open in Studio"), nullptr);
    EXPECT_NE(view->button("Trim and export"), nullptr);
    // `button` gives null for a control the card does not have, which is different from one that
    // exists but is hidden.
    EXPECT_EQ(view->button("Pin to screen"), nullptr);
    EXPECT_EQ(view->button("Redact sensitive info"), nullptr);

    gifCard->openInStudio();
    EXPECT_FALSE(gone(gifCard)) << "a GIF does not open in the Studio";
    // Counted before `annotate`, because the editor opens some time later and the wait needs a
    // number to compare with.
    const qsizetype editors = services.windows().all<VideoEditorWindowController>().size();
    gifCard->annotate();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return services.windows().all<VideoEditorWindowController>().size() == editors + 1; },
        20000));
    VideoEditorWindowController* editor =
        services.windows().all<VideoEditorWindowController>().last();
    EXPECT_EQ(editor->sourceURL(), video) << "a GIF opens the video it was made from";
    EXPECT_EQ(editor->window().windowTitle(), "Edit GIF");
    editor->window().close();

    // The Studio route is only asked for here: a file that opens no window behind the test.
    const QString recording = writeFile("recording.mp4", QByteArray(10, 'v'));
    QuickAccessCard* videoCard =
        present({image(320, 200), {}, {}, MediaAttachment{recording, recording, 65, false}});
    // 65 seconds are one minute and five seconds, and without the GIF flag nothing stands before
    // the time.
    EXPECT_EQ(videoCard->model()->badge(), QString("1:05"));
    videoCard->openInStudio();
    EXPECT_TRUE(gone(videoCard));

    QuickAccessCard* still = present({image(320, 200), {}, {}, {}});
    EXPECT_FALSE(still->model()->badge().has_value());
    EXPECT_NE(still->view()->button("Pin to screen"), nullptr);
    EXPECT_NE(still->view()->button("Copy text (OCR)"), nullptr);
}

TEST_F(QuickAccessCardTest, PointerOnTheCardShowsItsButtonsAndHoldsTheAutoClose) {
    // Long enough not to run out during the test, so a pending close that disappears can be put
    // down to the pointer.
    defaults.setInteger("overlayAutoCloseSeconds", 30);
    QuickAccessCard* card = present({image(400, 300), {}, {}, {}});
    QuickAccessCardView* view = card->view();
    // The positions used below are those of the settled card, so nothing is pointed at before
    // this.
    ASSERT_TRUE(settled());
    EXPECT_FALSE(view->button("Copy")->isVisible());
    // The panel's 16-point margin is not the card.
    QTest::mouseMove(view, QPoint(4, 4));
    EXPECT_FALSE(card->model()->hovering());
    QTest::mouseMove(view, view->cardRect().center());
    EXPECT_TRUE(card->model()->hovering());
    EXPECT_TRUE(view->button("Copy")->isVisible());
    EXPECT_TRUE(view->button("Annotate")->isVisible());
    EXPECT_FALSE(card->autoClosePending());

    QTest::mouseClick(view->button("Close"), Qt::LeftButton);
    EXPECT_TRUE(gone(card));
}

// The hover controls a card view shows, by name, with the "Drag anywhere" hint.
QMap<QString, QRect> shownControls(const QuickAccessCardView& view) {
    // A QMap keeps its keys sorted, so controls are compared and listed in the same order on each
    // run.
    QMap<QString, QRect> shown;
    for (const QString& name :
         {"Copy", "Save", "Close", "Pin to screen", "Open in Studio", "Annotate", "Copy text (OCR)",
          "Redact sensitive info", "Trim and export"}) {
        const QAbstractButton* b = view.button(name);
        // Asks for visibility relative to the view, so the answer does not depend on whether the
        // view's own window is on screen.
        if (b && b->isVisibleTo(&view))
            shown.insert(name, b->geometry());
    }
    // The pill has no name to ask for, so it is found as a visible direct child that is no button.
    // Deeper widgets are left out, because their geometry is relative to their own parent and
    // could not be compared with the others.
    for (const QWidget* child : view.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!qobject_cast<const QAbstractButton*>(child) && child->isVisibleTo(&view))
            shown.insert("size pill", child->geometry());
    // The hint is reported by the view as a rectangle, and a null one means it is not shown.
    if (!view.dragHintRect().isNull())
        shown.insert("Drag anywhere", view.dragHintRect());
    return shown;
}

TEST_F(QuickAccessCardTest, HoverControlsNeverOverlapAtAnyAspectOrSizeFactor) {
    struct Aspect {
        int width, height;
    };
    // From a 10:1 strip to a 1:10 column; 513 × 93 and 1920 × 1080 are captures users made.
    const QList<Aspect> aspects = {{5130, 513},  {513, 93},  {1200, 400}, {1920, 1080},
                                   {1600, 1200}, {800, 800}, {900, 1200}, {1080, 1920},
                                   {400, 1200},  {93, 930}};
    // Five factors, ten shapes and two kinds of card make 100 cards, each with a fresh model and
    // view so that no hover state carries over.
    for (const double factor : {0.7, 0.8, 1.0, 1.3, 1.5}) {
        for (const Aspect& a : aspects) {
            for (const bool media : {false, true}) {
                const QSize cardSize =
                    QuickAccessLayout::cardSize(QSizeF(a.width, a.height), factor);
                const QString info = media ? QStringLiteral("12.4 MB")
                                           : QStringLiteral("%1 × %2").arg(a.width).arg(a.height);
                // A tenth of the capture is enough, since the card's size was worked out from the
                // full numbers above: 1920 × 1080 is drawn from a 192 × 108 image.
                CardModel model(image(a.width / 10, a.height / 10),
                                media ? std::optional<QString>("0:12") : std::nullopt, media, info);
                // The view is given a pointer to the model, so the model is declared first and is
                // destroyed after the view.
                QuickAccessCardView view(&model, cardSize, CardActions{});
                view.resize(QuickAccessLayout::panelSize(cardSize));
                view.show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
                // From the margin onto the card: a move to where the pointer already is
                // reaches no window.
                QTest::mouseMove(&view, QPoint(2, 2));
                QTest::mouseMove(&view, view.cardRect().center());
                ASSERT_TRUE(model.hovering());
                const QMap<QString, QRect> shown = shownControls(view);
                // Describes the card and the controls it shows. The EXPECT macros evaluate what is
                // streamed into them only on failure, so passing checks do not build this text.
                const auto where = [&] {
                    QString s = QStringLiteral("%1×%2 card %3×%4 at %5%6:")
                                    .arg(a.width)
                                    .arg(a.height)
                                    .arg(cardSize.width())
                                    .arg(cardSize.height())
                                    .arg(factor)
                                    .arg(media ? " media" : "");
                    for (auto it = shown.begin(); it != shown.end(); ++it)
                        s += QStringLiteral(" %1 (%2,%3 %4×%5)")
                                 .arg(it.key())
                                 .arg(it->x())
                                 .arg(it->y())
                                 .arg(it->width())
                                 .arg(it->height());
                    return s.toStdString();
                };
                // Copy, Save and Close are always there, whole.
                for (const QString& name : {"Copy", "Save", "Close"})
                    EXPECT_TRUE(shown.contains(name)) << name.toStdString() << " " << where();
                for (const QString& name : {"Copy", "Save"}) {
                    const QAbstractButton* b = view.button(name);
                    // The text must fit with 12 pixels to spare: a label 40 pixels wide needs a
                    // button of at least 52.
                    EXPECT_GE(b->width(), QFontMetrics(b->font()).horizontalAdvance(name) + 12)
                        << where();
                    EXPECT_EQ(b->height(), 30) << where();
                }
                // Inside the card, clear of its edge, and never on top of each other.
                const QRect inner = view.cardRect().adjusted(4, 4, -4, -4);
                const QList<QString> names = shown.keys();
                for (qsizetype i = 0; i < names.size(); ++i) {
                    EXPECT_TRUE(inner.contains(shown[names[i]]))
                        << names[i].toStdString() << " leaves the card: " << where();
                    // Starting after `i` compares each pair once and no control with itself.
                    for (qsizetype j = i + 1; j < names.size(); ++j)
                        EXPECT_FALSE(shown[names[i]].intersects(shown[names[j]]))
                            << names[i].toStdString() << " overlaps " << names[j].toStdString()
                            << ": " << where();
                }
                // The common cards keep every button.
                if (factor == 1.0 && !media && (a.width == 1920 || a.width == 800)) {
                    for (const QString& name : {"Close", "Pin to screen", "Annotate",
                                                "Copy text (OCR)", "Redact sensitive info"})
                        EXPECT_TRUE(shown.contains(name)) << name.toStdString() << " " << where();
                }
                if (factor == 1.0 && !media && a.width == 1920) {
                    EXPECT_TRUE(shown.contains("size pill")) << where();
                    EXPECT_TRUE(shown.contains("Drag anywhere")) << where();
                }
                // This wide, low strip has little height for controls, yet these two must not be
                // among those dropped.
                if (factor == 1.0 && !media && a.width == 513)
                    EXPECT_TRUE(shown.contains("Annotate") && shown.contains("Pin to screen"))
                        << where();
            }
        }
    }
}

TEST_F(QuickAccessCardTest, CardButtonsShowTheirToolTipsThoughTheCardIsNeverActive) {
    // Another window of the application is the active one, as when a capture is taken from
    // the editor; the card itself never takes focus.
    QWidget other;
    other.show();
    QuickAccessCard* card = present({image(400, 300), {}, {}, {}});
    QuickAccessCardView* view = card->view();
    ASSERT_TRUE(settled());
    // Makes the other window active explicitly, since showing the card's panel or the window does
    // not settle which one is active.
    QApplication::setActiveWindow(&other);
    ASSERT_FALSE(view->isActiveWindow());
    QTest::mouseMove(view, view->cardRect().center());
    QAbstractButton* annotate = view->button("Annotate");
    ASSERT_TRUE(annotate->isVisible());
    // The pointer has to move onto the button itself, because the tool tip belongs to the button
    // and not to the card around it.
    QTest::mouseMove(annotate, annotate->rect().center());
    // A tool tip appears only after the pointer has rested for a moment, so it is waited for with
    // a limit a little over a second.
    EXPECT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 1200))
        << "no tool tip after hovering over a second";
    EXPECT_EQ(QToolTip::text(), "Annotate");
    // The tool tip is shared by the whole application, so one left open could be mistaken for the
    // result of a later test.
    QToolTip::hideText();
}

} // namespace
