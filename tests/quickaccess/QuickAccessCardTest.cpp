#include "QuickAccessFixture.h"

#include "annotate/AnnotateDocument.h"
#include "annotate/AnnotateWindow.h"
#include "annotate/AnnotateWindowController.h"
#include "core/StandIn.h"
#include "design/HUD.h"
#include "design/HUDView.h"
#include "export/ImageExport.h"
#include "history/HistoryStore.h"
#include "pin/PinController.h"
#include "quickaccess/CardModel.h"
#include "quickaccess/QuickAccessCardView.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QPromise>
#include <QSignalSpy>

namespace {
const bool logOn = TestLogLines::enable();

class QuickAccessCardTest : public QuickAccessFixture {
protected:
    void TearDown() override {
        for (PinController* pin : QList<PinController*>(PinController::all()))
            pin->close();
        QuickAccessFixture::TearDown();
    }

    static bool gone(QuickAccessCard* card) { return !manager().cards().contains(card); }

    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    static QString dragPath(QuickAccessCard* card) {
        std::unique_ptr<QMimeData> data(card->dragData());
        if (!data || data->urls().isEmpty())
            return {};
        return data->urls().first().toLocalFile();
    }

    static QString hudDetail() {
        auto* view = dynamic_cast<HUDView*>(HUD::currentPanel());
        return view ? view->displayedDetail() : QString();
    }
};

TEST_F(QuickAccessCardTest, CopyPutsThePngOnTheClipboardAndClosesAfterTheAction) {
    QGuiApplication::clipboard()->clear();
    QuickAccessCard* card = present({image(64, 48), {}, {}, {}});
    card->copy();
    EXPECT_TRUE(gone(card)) << "close-after-action is on by default";
    const auto png = [] {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        return data ? data->data("image/png") : QByteArray();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return !png().isEmpty(); }, 5000));
    const QImage copied = QImage::fromData(png(), "PNG");
    EXPECT_EQ(copied.size(), QSize(64, 48));
    EXPECT_TRUE(hudTitles().contains("Copied to clipboard"));

    Defaults::shared().setBool("overlayCloseAfterAction", false);
    QuickAccessCard* staying = present({image(64, 48), {}, {}, {}});
    staying->copy();
    EXPECT_FALSE(gone(staying));
}

TEST_F(QuickAccessCardTest, SaveWritesANewDefaultFileAndRemembersIt) {
    Defaults::shared().setBool("overlayCloseAfterAction", false);
    const QString earlier = writeFile("earlier.png", "x");
    QuickAccessCard* card = present({image(30, 20), {}, earlier, {}});
    card->save(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return card->entry().savedURL != earlier; }, 5000));
    const QFileInfo saved(*card->entry().savedURL);
    EXPECT_TRUE(saved.isFile());
    EXPECT_EQ(saved.absolutePath(), QDir(dir.path()).absolutePath());
    EXPECT_TRUE(saved.fileName().startsWith("Screenshot ")) << saved.fileName().toStdString();
    EXPECT_EQ(QImage(saved.filePath()).size(), QSize(30, 20));
    EXPECT_TRUE(hudTitles().contains("Saved to " + QDir(dir.path()).dirName()));

    // A folder that cannot be written keeps the card and its entry.
    Defaults::shared().setString("saveDirectory", "/proc/no-such-folder");
    const auto before = card->entry().savedURL;
    card->save(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return hudTitles().contains("Could not save"); }, 5000));
    EXPECT_EQ(card->entry().savedURL, before);
    EXPECT_FALSE(gone(card));
}

TEST_F(QuickAccessCardTest, DragOffersTheSavedFileUnderItsNewNameAndNeverAMissingOne) {
    const QString saved = writeFile("Screenshot 1.png", "png");
    QuickAccessCard* card = present({image(30, 20), {}, saved, {}});
    EXPECT_EQ(dragPath(card), saved);

    const QString renamed = dir.filePath("A Title.png");
    ASSERT_TRUE(QFile::rename(saved, renamed));
    manager().savedFileRenamed(saved, renamed);
    EXPECT_EQ(dragPath(card), renamed);

    // The saved copy was moved away: a drag file of the image is made instead.
    ASSERT_TRUE(QFile::remove(renamed));
    const QString made = dragPath(card);
    ASSERT_FALSE(made.isEmpty());
    EXPECT_TRUE(made.startsWith(ImageExport::dragFolder()));
    EXPECT_EQ(QImage(made).size(), QSize(30, 20));
    EXPECT_EQ(dragPath(card), made) << "made once and reused";
}

TEST_F(QuickAccessCardTest, RedactionFinishingAfterCloseStillReachesTheLibrary) {
    const HistoryItem item = HistoryStore::shared().add(image(50, 40), CaptureKind::area);
    const QString saved = writeFile("Screenshot 2.png", "png");
    QPromise<ImageRedaction::Result> promise;
    manager().services.redact = [&promise](const ScreenImage&) { return promise.future(); };

    QuickAccessCard* card = present({image(50, 40), item.id, saved, {}});
    card->redact();
    EXPECT_FALSE(card->autoClosePending());
    EXPECT_EQ(hudTitles().value(hudTitles().size() - 1), "Redacting\u2026");
    card->close();

    QSignalSpy written(&HistoryStore::shared(), &HistoryStore::imageWritten);
    promise.start();
    promise.addResult(ImageRedaction::Result{image(50, 40, Qt::black), "1 email", 1});
    promise.finish();
    ASSERT_TRUE(QTest::qWaitFor([&] { return hudTitles().contains("Redacted 1 email"); }, 5000));
    EXPECT_TRUE(hudDetail().contains("not redacted")) << hudDetail().toStdString();
    // The item's first PNG and then its replacement are written in the background.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return std::any_of(written.begin(), written.end(),
                               [](const QList<QVariant>& args) { return args.at(1).toBool(); });
        },
        5000));
    EXPECT_EQ(QImage(HistoryStore::shared().filePath(item)).pixelColor(5, 5), QColor(Qt::black));
    // Restoring the card shows the redacted image, with no saved file to offer.
    const QuickAccessEntry remembered = manager().recentlyClosed().last();
    EXPECT_EQ(remembered.image.image.pixelColor(5, 5), QColor(Qt::black));
    EXPECT_FALSE(remembered.savedURL.has_value());
}

TEST_F(QuickAccessCardTest, RedactionWithFindingsReplacesTheCardImageAndNothingFoundKeepsIt) {
    const QString saved = writeFile("Screenshot 3.png", "png");
    std::optional<ImageRedaction::Result> next;
    manager().services.redact = [&next](const ScreenImage&) {
        return QtFuture::makeReadyFuture(*next);
    };
    QuickAccessCard* card = present({image(50, 40), {}, saved, {}});

    next = ImageRedaction::Result{image(50, 40), {}, 0};
    card->redact();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return hudTitles().contains("Nothing sensitive found"); }, 3000));
    EXPECT_EQ(card->entry().savedURL, saved);

    next = ImageRedaction::Result{image(50, 40, Qt::black), "2 phone", 2};
    card->redact();
    ASSERT_TRUE(QTest::qWaitFor([&] { return hudTitles().contains("Redacted 2 phone"); }, 3000));
    EXPECT_FALSE(card->entry().savedURL.has_value());
    EXPECT_EQ(card->model()->image().image.pixelColor(1, 1), QColor(Qt::black));
    EXPECT_FALSE(gone(card)) << "redacting keeps the card";
}

TEST_F(QuickAccessCardTest, AnEditorCropChangesTheThumbnailAndTheSizeText) {
    QuickAccessCard* card = present({image(200, 100), {}, {}, {}});
    EXPECT_EQ(card->model()->info(), "200 \u00D7 100");
    card->annotate();
    ASSERT_FALSE(AnnotateWindowController::openControllers().isEmpty());
    AnnotateWindowController* editor = AnnotateWindowController::openControllers().last();
    ASSERT_TRUE(editor->doc().resize(0.5));
    editor->window().close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return card->model()->info() == "100 \u00D7 50"; }, 3000))
        << card->model()->info().toStdString();
    EXPECT_EQ(card->entry().image.image.size(), QSize(100, 50));
    EXPECT_EQ(card->cardSize(), QSize(220, 110)) << "the card keeps its shape";
}

TEST_F(QuickAccessCardTest, AutoCloseWaitsWhileThePointerRestsOnTheCard) {
    QuickAccessCard* never = present({image(40, 40), {}, {}, {}});
    EXPECT_FALSE(never->autoClosePending()) << "0 seconds: cards stay";

    Defaults::shared().setInteger("overlayAutoCloseSeconds", 1);
    QuickAccessCard* card = present({image(40, 40), {}, {}, {}});
    EXPECT_TRUE(card->autoClosePending());
    card->hover(true);
    EXPECT_FALSE(card->autoClosePending());
    card->hover(false);
    EXPECT_TRUE(card->autoClosePending());
    EXPECT_TRUE(QTest::qWaitFor([&] { return gone(card); }, 5000));
    EXPECT_FALSE(gone(never));
}

TEST_F(QuickAccessCardTest, PinOpensAPinAndClosesTheCardWhateverTheSetting) {
    Defaults::shared().setBool("overlayCloseAfterAction", false);
    QuickAccessCard* card = present({image(40, 30), {}, {}, {}});
    card->pin();
    EXPECT_TRUE(gone(card));
    ASSERT_EQ(PinController::all().size(), 1);
    EXPECT_EQ(PinController::all().first()->image().image.size(), QSize(40, 30));
}

TEST_F(QuickAccessCardTest, MediaCardsShowTheirBadgeAndTheirOwnButtons) {
    const QString gif = writeFile("clip.gif", QByteArray(2000, 'g'));
    const QString video = writeFile("clip.mp4", QByteArray(10, 'v'));
    QuickAccessCard* gifCard =
        present({image(320, 200), {}, {}, MediaAttachment{gif, video, 12.4, true}});
    EXPECT_EQ(gifCard->model()->badge(), QString("GIF  0:12"));
    EXPECT_EQ(gifCard->model()->info(), "2 KB");
    QuickAccessCardView* view = gifCard->view();
    EXPECT_NE(view->button("Open in Studio"), nullptr);
    EXPECT_NE(view->button("Trim and export"), nullptr);
    EXPECT_EQ(view->button("Pin to screen"), nullptr);
    EXPECT_EQ(view->button("Redact sensitive info"), nullptr);

    StandIn::clearCalls();
    gifCard->openInStudio();
    EXPECT_FALSE(gone(gifCard)) << "a GIF does not open in the Studio";
    gifCard->annotate();
    EXPECT_EQ(StandIn::calls(), QStringList({"VideoEditorWindowController.open(gif)"}));

    QuickAccessCard* videoCard =
        present({image(320, 200), {}, {}, MediaAttachment{video, video, 65, false}});
    EXPECT_EQ(videoCard->model()->badge(), QString("1:05"));
    videoCard->openInStudio();
    EXPECT_TRUE(gone(videoCard));

    QuickAccessCard* still = present({image(320, 200), {}, {}, {}});
    EXPECT_FALSE(still->model()->badge().has_value());
    EXPECT_NE(still->view()->button("Pin to screen"), nullptr);
    EXPECT_NE(still->view()->button("Copy text (OCR)"), nullptr);
}

TEST_F(QuickAccessCardTest, PointerOnTheCardShowsItsButtonsAndHoldsTheAutoClose) {
    Defaults::shared().setInteger("overlayAutoCloseSeconds", 30);
    QuickAccessCard* card = present({image(400, 300), {}, {}, {}});
    QuickAccessCardView* view = card->view();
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

} // namespace
