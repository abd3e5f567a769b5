/*
 * Runs the Library's view and window over the fixture's store and checks what a user would see:
 * header texts, sidebar rows, the empty state, grid geometry, thumbnails and focus. Tests that
 * need items seed them before building the view, then act through the widgets, the view's setters
 * or the store. Header and sidebar are read straight after a change, since they follow it within
 * the call. Layout tests resize the view and process events before they measure. The window's own
 * life, from opening to closing and opening again, goes through HistoryWindowController.
 */
#include "LibraryFixture.h"

#include "core/AppAction.h"
#include "design/AppActivation.h"
#include "hotkeys/ShortcutStore.h"
#include "library/HistoryWindowController.h"
#include "library/LibraryEmptyState.h"
#include "library/LibraryGridView.h"
#include "library/LibraryHeader.h"
#include "library/LibraryModel.h"
#include "library/LibraryScopeRow.h"
#include "library/LibrarySearchField.h"
#include "library/LibrarySidebar.h"
#include "library/LibraryView.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace {

// Turns each row into its title and count, such as "Work 1", in sidebar order, so a test can
// compare the whole list at once.
QStringList rowTitles(const LibrarySidebar& sidebar) {
    QStringList titles;
    for (const LibraryScopeRow* row : sidebar.rows())
        titles << QStringLiteral("%1 %2").arg(row->scope().title()).arg(row->count());
    return titles;
}

} // namespace

class LibraryWindowTest : public LibraryFixture {
protected:
    // The view is shown, not just built, because the tests ask about visibility and laid-out
    // sizes. It refers to the fixture's store and navigator; held as a local of the test, it is
    // gone before they are.
    std::unique_ptr<LibraryView> makeView() {
        auto view = std::make_unique<LibraryView>(*store, services.shortcuts(), navigator);
        view->resize(1180, 760);
        view->show();
        return view;
    }
};

TEST_F(LibraryWindowTest, EmptyLibraryShowsTheEmptyStateWithTheUsersHotKey) {
    auto view = makeView();
    EXPECT_EQ(view->header().titleLabel()->text(), "All Captures");
    EXPECT_EQ(view->header().countLabel()->text(), "0 captures");
    ASSERT_TRUE(view->showsEmptyState());
    EXPECT_EQ(view->emptyState().symbol(), "photo.on.rectangle.angled");
    EXPECT_EQ(view->emptyState().titleLabel()->text(), "Nothing here yet");
    const ShortcutStore& shortcuts = services.shortcuts();
    // The expected text is put together from the shortcut in force, so the check holds for
    // whichever key is assigned and for the current keyboard layout.
    const std::optional<Shortcut> key = shortcuts.shortcut(AppAction::allInOne);
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(view->emptyState().textLabel()->text(),
              "Captures and recordings land here automatically. Press " +
                  key->displayName(shortcuts.layout()) + " to take one.");
    EXPECT_FALSE(view->emptyState().textLabel()->text().contains(QChar(0x2318)));
    // Without a shortcut the whole second sentence is left out, not just the name of the key.
    EXPECT_EQ(LibraryEmptyState::textFor({}, {}),
              "Captures and recordings land here automatically.");
    // There are no tags, so their heading is hidden, while the six fixed scopes stay listed with a
    // count of 0.
    EXPECT_FALSE(view->sidebar().tagsHeading()->isVisible());
    EXPECT_EQ(rowTitles(view->sidebar()),
              (QStringList{"All Captures 0", "Favorites 0", "Screenshots 0", "Recordings 0",
                           "GIFs 0", "Scrolling 0"}));
}

TEST_F(LibraryWindowTest, EmptyStateHintWrapsWholeAtEveryWindowSize) {
    auto view = makeView();
    const QLabel* hint = view->emptyState().textLabel();
    // Makes sure that the longer text, with the sentence about the key, is the one being measured.
    ASSERT_TRUE(hint->text().contains("to take one."));
    // From the window's minimum size (820 × 480) to a maximised one.
    for (const QSize size : {QSize(820, 480), QSize(1000, 620), QSize(1180, 760), QSize(1440, 900),
                             QSize(1920, 1050)}) {
        view->resize(size);
        // Part of the layout work after a resize may wait in the event queue, so it is run before
        // any geometry is read.
        QApplication::processEvents();
        ASSERT_TRUE(hint->isVisible());
        // The height the text needs when wrapped to the label's present width. The 10000 is only a
        // height large enough not to limit the result. A label lower than this would cut off
        // lines.
        const QRect needed =
            hint->fontMetrics().boundingRect(QRect(0, 0, hint->contentsRect().width(), 10000),
                                             Qt::TextWordWrap | Qt::AlignHCenter, hint->text());
        EXPECT_LE(hint->width(), 320) << size.width();
        EXPECT_GE(hint->contentsRect().height(), needed.height())
            << size.width() << "×" << size.height() << ": "
            << needed.height() / hint->fontMetrics().lineSpacing() << " lines in "
            << hint->contentsRect().height() << " px";
        // A label can be tall enough and still stick out of the empty state, so its position is
        // checked as well.
        EXPECT_TRUE(view->emptyState().rect().contains(hint->geometry()));
    }
}

TEST_F(LibraryWindowTest, SeededLibraryHeaderCountsCellsAndSearch) {
    // A day and a minute old, which the tooltip below gives as "Yesterday".
    HistoryItem big = item(CaptureKind::area, "big.png", 86400 + 60);
    big.pixelWidth = 2880;
    big.pixelHeight = 1800;
    big.ocrText = "Let's meet for a latte at the cafe";
    HistoryItem scrolled = item(CaptureKind::scrolling, "s.png");
    scrolled.tags = QStringList{"Work"};
    HistoryItem annotated = item(CaptureKind::annotated, "a.png");
    annotated.tags = QStringList{"work"};
    annotated.favorite = false;
    HistoryItem rec = item(CaptureKind::recording, "r.mp4", 7200);
    rec.favorite = true;
    rec.duration = 65;
    HistoryItem gif = item(CaptureKind::gif, "g.gif");
    // The order in the store follows this list, not the dates: `rec` is two hours old and still
    // comes first, and `big` ends up in row 4.
    seed({rec, gif, scrolled, annotated, big});
    auto view = makeView();

    EXPECT_FALSE(view->showsEmptyState());
    EXPECT_EQ(view->header().countLabel()->text(), "5 captures");
    const QStringList rows = rowTitles(view->sidebar());
    // Screenshots counts the area, the scrolling and the annotated capture. The scrolling one is
    // counted again under its own scope.
    EXPECT_EQ(rows.mid(0, 6), (QStringList{"All Captures 5", "Favorites 1", "Screenshots 3",
                                           "Recordings 1", "GIFs 1", "Scrolling 1"}));
    // Tags differing only in letter case are two rows and two scopes.
    EXPECT_EQ(rows.size(), 8);
    EXPECT_TRUE(rows.contains("Work 1") && rows.contains("work 1"));
    EXPECT_TRUE(view->sidebar().tagsHeading()->isVisibleTo(view.get()));

    LibraryModel& model = view->model();
    ASSERT_EQ(model.rowCount(), 5);
    EXPECT_EQ(model.item(4).id, big.id) << "store order, newest first";
    EXPECT_EQ(model.data(model.index(4), Qt::ToolTipRole).toString(), "Yesterday · 2880 × 1800");
    EXPECT_EQ(model.data(model.index(0), Qt::ToolTipRole).toString(), "2 hours ago · Recording");

    // Capitals, an accent and the words in the other order.
    view->header().searchField()->lineEdit()->setText(QString::fromUtf8("CAF\u00c9 latte"));
    // While a search is on, the header counts matches instead of captures, with a singular for
    // one.
    EXPECT_EQ(view->header().countLabel()->text(), "1 match");
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.item(0).id, big.id);

    // Blank text filters nothing out, so all five items stay; only the wording changes.
    view->setSearch("   ");
    EXPECT_EQ(view->header().countLabel()->text(), "5 matches") << "spaces count as a search";

    view->setSearch("zebra");
    EXPECT_EQ(view->header().countLabel()->text(), "0 matches");
    ASSERT_TRUE(view->showsEmptyState());
    EXPECT_EQ(view->emptyState().symbol(), "magnifyingglass");
    EXPECT_EQ(view->emptyState().titleLabel()->text(), "No captures match “zebra”");

    // Clearing the search brings the wording back to captures for the scope checks below.
    view->setSearch({});
    view->setScope(LibraryScope::Kind::screenshots);
    EXPECT_EQ(view->header().titleLabel()->text(), "Screenshots");
    EXPECT_EQ(view->header().countLabel()->text(), "3 captures");
    view->setScope(LibraryScope::Kind::recordings);
    EXPECT_EQ(view->header().countLabel()->text(), "1 capture");
}

TEST_F(LibraryWindowTest, ScopeRowsClearTheSelectionAndAVanishedTagKeepsItsScope) {
    HistoryItem tagged = item(CaptureKind::area, "t.png");
    tagged.tags = QStringList{"Receipts"};
    HistoryItem plain = item(CaptureKind::area, "p.png");
    seed({tagged, plain});
    auto view = makeView();
    view->grid().setSelectedItem(plain.id);

    view->setSearch("area");
    EXPECT_EQ(view->grid().selectedItem(), plain.id) << "a search keeps the selection";

    // This pointer is not used after removeTag() below, which takes the row out of the sidebar.
    LibraryScopeRow* row = view->sidebar().row(LibraryScope::tag("Receipts"));
    ASSERT_NE(row, nullptr);
    row->click();
    EXPECT_EQ(view->scope(), LibraryScope::tag("Receipts"));
    // Choosing a scope drops the selection, whereas the search above kept it.
    EXPECT_FALSE(view->grid().selectedItem().has_value());
    EXPECT_TRUE(row->isSelected());

    view->setSearch({});
    // Removing the tag from its last item removes the sidebar row, but the view stays on that
    // scope: the title remains "Receipts" with 0 captures instead of switching to All Captures.
    store->removeTag("Receipts", tagged.id);
    EXPECT_EQ(view->sidebar().row(LibraryScope::tag("Receipts")), nullptr);
    EXPECT_EQ(view->header().titleLabel()->text(), "Receipts");
    EXPECT_EQ(view->header().countLabel()->text(), "0 captures");
    EXPECT_TRUE(view->showsEmptyState());
}

TEST_F(LibraryWindowTest, GridLaysOutAdaptiveColumnsAndFindsCells) {
    QList<HistoryItem> items;
    for (int i = 0; i < 30; ++i)
        items.append(item(CaptureKind::area, QStringLiteral("%1.png").arg(i)));
    seed(items);
    auto view = makeView();
    LibraryGridView& grid = view->grid();
    ASSERT_GT(grid.viewport()->width(), 0);
    const int n = grid.columnCount();
    EXPECT_GE(grid.columnWidth(), 210);
    EXPECT_LE(grid.columnWidth(), 272);
    // A row is 22 points of padding at each side, n columns and gaps of at least 18; the 0.5
    // allows for rounding. In a viewport 1000 wide, four columns at the minimum of 210 need 44 +
    // 840 + 54 = 938 points and five need 1166, so no more than four fit.
    EXPECT_LE(22 * 2 + n * grid.columnWidth() + (n - 1) * 18, grid.viewport()->width() + 0.5);
    EXPECT_EQ(grid.cellRect(0).topLeft(), QPointF(22, 22));
    // Cell n is the first of the second row: the top padding, one cell and the gap between rows
    // lie above it.
    EXPECT_DOUBLE_EQ(grid.cellRect(n).top(), 22 + grid.cellHeight() + 22);
    // The second cell of the second row, so a mistake in either the row or the column would show.
    EXPECT_EQ(grid.indexAt(grid.cellRect(n + 1).center().toPoint()).row(), n + 1);
    EXPECT_FALSE(grid.indexAt(QPoint(5, 5)).isValid()) << "padding holds no cell";

    // A click selects; the favourite button of a hovered cell toggles the flag.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.cellRect(2).center().toPoint());
    EXPECT_EQ(grid.selectedItem(), store->items()[2].id);
    const QPoint star = LibraryCellPainter::favoriteButtonRect(grid.cellRect(3)).center().toPoint();
    QTest::mouseMove(grid.viewport(), star);
    // The same move also goes straight to the viewport, so the grid has cell 3 hovered before the
    // click whatever the platform does with the simulated cursor.
    QMouseEvent move(QEvent::MouseMove, star, grid.viewport()->mapToGlobal(star), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(grid.viewport(), &move);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, star);
    EXPECT_TRUE(store->items()[3].isFavorite());
    EXPECT_EQ(grid.selectedItem(), store->items()[2].id) << "the star does not select";
}

TEST_F(LibraryWindowTest, ColumnsReachAcrossTheWholeGridAtEveryWidth) {
    // Enough to fill the first row at each width: even if the grid had all 1920 points, at most
    // (1920 - 44 + 18) / 228 = 8 columns would fit. Cell n - 1 is therefore really the last one in
    // its row.
    QList<HistoryItem> items;
    for (int i = 0; i < 40; ++i)
        items.append(item(CaptureKind::area, QStringLiteral("%1.png").arg(i)));
    seed(items);
    auto view = makeView();
    LibraryGridView& grid = view->grid();
    // Among them the widths where two or three columns at their widest leave room over
    // (860–920 and 1130–1180, the default window, with its scroll bar).
    for (const int width :
         {820, 860, 900, 940, 1000, 1100, 1140, 1160, 1180, 1300, 1440, 1680, 1920}) {
        view->resize(width, 760);
        QApplication::processEvents();
        const int n = grid.columnCount();
        // Where the last column has to end: the viewport's width less the padding at the right.
        const qreal right = grid.viewport()->width() - 22;
        ASSERT_GE(n, 2);
        EXPECT_NEAR(grid.cellRect(n - 1).right(), right, 0.5)
            << "window " << width << ": " << n << " columns of " << grid.columnWidth() << " leave "
            << right - grid.cellRect(n - 1).right() << " points at the right";
        EXPECT_GE(grid.columnWidth(), 210);
        EXPECT_LE(grid.columnWidth(), 272);
        // Evenly: every gap between neighbours is the same.
        const qreal gap = grid.cellRect(1).left() - grid.cellRect(0).right();
        for (int c = 2; c < n; ++c)
            EXPECT_NEAR(grid.cellRect(c).left() - grid.cellRect(c - 1).right(), gap, 0.01);
    }
}

TEST_F(LibraryWindowTest, ThumbnailsLoadOffTheGuiThreadAndFailuresStop) {
    writePng("shot.png", {800, 400});
    LibraryThumbnailCache cache;
    // Connected before the first request, so that no signal can be missed.
    QSignalSpy ready(&cache, &LibraryThumbnailCache::thumbnailReady);
    using State = LibraryThumbnailCache::Thumb::State;
    const QSize box(200, 100);
    // The first request starts the load and returns at once without an image. The same request,
    // repeated after the signal, gives the outcome.
    auto shot = cache.thumbnail(folder + "/shot.png", LibraryThumbnailCache::Source::image,
                                LibraryThumbnailCache::Fit::inside, box, 1);
    EXPECT_EQ(shot.state, State::loading);
    auto missing = cache.thumbnail(folder + "/gone.MP4", LibraryThumbnailCache::Source::video,
                                   LibraryThumbnailCache::Fit::fill, box, 1);
    EXPECT_EQ(missing.state, State::loading);
    // A load that fails is announced too, so the missing video counts towards the two signals.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ready.count() >= 2; }, 5000));

    shot = cache.thumbnail(folder + "/shot.png", LibraryThumbnailCache::Source::image,
                           LibraryThumbnailCache::Fit::inside, box, 1);
    ASSERT_EQ(shot.state, State::ready);
    // The picture and the box are both twice as wide as high, so fitting inside fills the box
    // exactly.
    EXPECT_EQ(shot.image.size(), QSize(200, 100));
    missing = cache.thumbnail(folder + "/gone.MP4", LibraryThumbnailCache::Source::video,
                              LibraryThumbnailCache::Fit::fill, box, 1);
    EXPECT_EQ(missing.state, State::failed) << "a placeholder, not a spinner for ever";
    // Asking for the missing file a second time has not started another load; the failure is
    // remembered.
    EXPECT_FALSE(cache.hasPending());

    // A still image read through the video path falls back on the image reader, whatever
    // the extension's letter case.
    QFile::copy(folder + "/shot.png", folder + "/odd.Mp4");
    EXPECT_FALSE(
        LibraryThumbnailCache::load(folder + "/odd.Mp4", LibraryThumbnailCache::Source::video)
            .isNull());
    // The box is in device pixels: at scale 2 the 200 × 100 result covers 100 × 50 points. The
    // source image's pixels are never set, as only sizes are checked.
    const QImage filled = LibraryThumbnailCache::scaled(QImage(800, 400, QImage::Format_RGB32),
                                                        LibraryThumbnailCache::Fit::fill, box, 2);
    EXPECT_EQ(filled.size(), box) << "filled and cropped to the box";
    EXPECT_EQ(filled.deviceIndependentSize(), QSizeF(100, 50));
}

TEST_F(LibraryWindowTest, ShowOpensOneWindowAndAFreshOneAfterClosing) {
    ASSERT_EQ(HistoryWindowController::current(services.windows()), nullptr);
    // The count is shared by the whole process, so the checks compare with this value instead of
    // assuming zero.
    const int before = AppActivation::count();
    HistoryWindowController::show(services.windows(), *store, services.shortcuts(), navigator);
    HistoryWindowController* first = HistoryWindowController::current(services.windows());
    ASSERT_NE(first, nullptr);
    HistoryWindowController::show(services.windows(), *store, services.shortcuts(), navigator);
    // The second show() finds the open window and keeps its controller, so the activation count
    // rises by one in all.
    EXPECT_EQ(HistoryWindowController::current(services.windows()), first);
    EXPECT_EQ(AppActivation::count(), before + 1) << "counted once";
    QWidget& window = first->window();
    EXPECT_EQ(window.windowTitle(), "Library");
    EXPECT_GE(window.minimumWidth(), 820);
    EXPECT_EQ(window.size(), QSize(1180, 760));

    // Moves search and scope away from their defaults, so the reopened window can show that it
    // does not take them over.
    first->view().setSearch("x");
    first->view().setScope(LibraryScope::Kind::gifs);
    window.close();
    // The controller leaves the registry as soon as the window closes; `first` and `window` are
    // not used beyond this point.
    EXPECT_EQ(HistoryWindowController::current(services.windows()), nullptr);
    EXPECT_EQ(AppActivation::count(), before);

    HistoryWindowController::show(services.windows(), *store, services.shortcuts(), navigator);
    ASSERT_NE(HistoryWindowController::current(services.windows()), nullptr);
    // The new view starts from the default scope and an empty search, not from what the closed one
    // had.
    EXPECT_EQ(HistoryWindowController::current(services.windows())->view().scope(), LibraryScope());
    EXPECT_EQ(HistoryWindowController::current(services.windows())->view().search(), "");
    HistoryWindowController::current(services.windows())->window().close();
}

TEST_F(LibraryWindowTest, CtrlFFocusesTheSearchField) {
    auto view = makeView();
    // The view stands alone here, without its usual window, and shortcuts work only in an active
    // window, so it is activated by hand.
    QApplication::setActiveWindow(view.get());
    // With the focus on the grid first, finding it in the search field afterwards can be put down
    // to Ctrl+F.
    view->grid().setFocus();
    QTest::keyClick(view.get(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(view->header().searchField()->lineEdit()->hasFocus());
}
