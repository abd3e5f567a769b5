// The Library window on a library of 10,000 items (seeded here: an index and one small PNG
// per item, a tenth of them tagged, every third with recognised text). Measures the first
// frame (building the window on the loaded store, showing it, until the event loop has
// painted its content once; the same for the yardstick, median of rounds in turn) and the
// frame times of scrolling through a stretch of the grid whose thumbnails are cached, and what
// one change of an item costs the GUI thread (the index is saved in the background). The
// yardstick is Qt's own list view in icon mode over the same model and cell painting.
// Goal: first frame at most 3x the yardstick's, no scrolling frame over 16 ms. Run offscreen
// or on X11.
#include "core/Defaults.h"
#include "core/Prefs.h"
#include "history/HistoryIndexFile.h"
#include "history/HistoryStore.h"
#include "hotkeys/HotKeyCenter.h"
#include "hotkeys/ShortcutStore.h"
#include "library/LibraryCellPainter.h"
#include "library/LibraryGridView.h"
#include "library/LibraryModel.h"
#include "library/LibraryThumbnailCache.h"
#include "library/LibraryView.h"
#include "platform/hotkeys/HotKeyGrabber.h"
#include "platform/hotkeys/KeyboardLayout.h"
#include "support/FakeNavigator.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int kItems = 10'000;
constexpr int kScrolledItems = 480; // the stretch scrolled with warm thumbnails
constexpr int kStep = 40;           // pixels per scrolling frame (one wheel notch)

void seed(const QString& folder) {
    QDir().mkpath(folder);
    QList<HistoryItem> items;
    items.reserve(kItems);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < kItems; ++i) {
        HistoryItem item;
        item.id = QUuid::createUuid();
        item.date = now.addSecs(-i * 600);
        item.kind = i % 7 == 0 ? CaptureKind::scrolling : CaptureKind::area;
        item.fileName = item.id.toString(QUuid::WithoutBraces).toUpper() + ".png";
        item.pixelWidth = 2880;
        item.pixelHeight = 1800;
        if (i % 3 == 0)
            item.ocrText = QStringLiteral("Quarterly report draft %1, figures and notes").arg(i);
        if (i % 10 == 0)
            item.tags = QStringList{QStringLiteral("tag%1").arg(i % 40)};
        QImage picture(96, 60, QImage::Format_RGB32);
        picture.fill(QColor::fromHsv((i * 37) % 360, 160, 200));
        picture.save(folder + "/" + item.fileName, "png");
        items.append(item);
    }
    HistoryIndexFile(folder + "/index.json").write(items);
}

double percentile(QList<double> values, double p) {
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min<qsizetype>(values.size() - 1, qsizetype(p * values.size()))];
}

QString joined(const QList<double>& values) {
    QStringList parts;
    for (const double v : values)
        parts << QString::number(v, 'f', 1);
    return parts.join(QStringLiteral(", "));
}

constexpr int kRounds = 3;

// Sees the first paint event of one widget.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(QWidget* target)
        : target_(target) {
        target_->installEventFilter(this);
    }
    ~FirstPaint() override { target_->removeEventFilter(this); }
    bool seen() const { return seen_; }
    bool eventFilter(QObject* object, QEvent* event) override {
        if (object == target_ && event->type() == QEvent::Paint)
            seen_ = true;
        return false;
    }

private:
    QWidget* target_;
    bool seen_ = false;
};

// Milliseconds from the start of building a window (`make`) to the end of the event-loop
// pass that painted its content (`viewportOf`) for the first time, the window shown.
template <typename T, typename Make, typename Window, typename Viewport>
double firstFrame(std::unique_ptr<T>& made, Make make, Window windowOf, Viewport viewportOf) {
    QElapsedTimer timer;
    timer.start();
    made = make();
    const FirstPaint paint(viewportOf(*made));
    windowOf(*made).show();
    while (!paint.seen())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return timer.nsecsElapsed() / 1e6;
}

struct Scroll {
    double p50 = 0, p99 = 0, max = 0;
    int frames = 0;
};

// Scrolls `area` from the top through `pixels`, painting each frame synchronously.
template <typename Warm>
Scroll scrollThrough(QAbstractScrollArea& area, int pixels, Warm waitForThumbnails) {
    QScrollBar* bar = area.verticalScrollBar();
    // First pass: every cell of the stretch asks for its thumbnail.
    for (int y = 0; y <= pixels; y += area.viewport()->height() / 2) {
        bar->setValue(y);
        area.viewport()->repaint();
        waitForThumbnails();
    }
    bar->setValue(0);
    QCoreApplication::processEvents();
    // Second pass: one wheel notch per frame, as the view scrolls itself (blit and paint
    // the strip that comes into view), until the frame is on screen.
    QList<double> times;
    for (int y = kStep; y <= pixels; y += kStep) {
        QElapsedTimer t;
        t.start();
        bar->setValue(y);
        QCoreApplication::processEvents();
        times.append(t.nsecsElapsed() / 1e6);
    }
    return {percentile(times, 0.5), percentile(times, 0.99),
            *std::max_element(times.begin(), times.end()), int(times.size())};
}

// The yardstick's cell: the same painter, fed through Qt's delegate interface.
class CellDelegate : public QStyledItemDelegate {
public:
    CellDelegate(LibraryModel& model, LibraryThumbnailCache& cache)
        : model_(model)
        , cache_(cache) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const HistoryItem& item = model_.item(index.row());
        const QRectF cell = QRectF(option.rect).adjusted(9, 11, -9, -11);
        LibraryCellPainter::State state;
        const QRectF box = LibraryCellPainter::pictureBox(cell, item);
        state.thumb =
            cache_.thumbnail(model_.store().filePath(item), LibraryThumbnailCache::Source::image,
                             LibraryCellPainter::fit(item), box.size().toSize(), 1);
        LibraryCellPainter::paint(*p, cell, item, state);
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return QSize(228, int(LibraryCellPainter::height(false)) + 22);
    }

private:
    LibraryModel& model_;
    LibraryThumbnailCache& cache_;
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    QApplication app(argc, argv);
    // The bench's own defaults: the library keeps every item.
    const std::unique_ptr<Defaults> defaults = Defaults::inMemory();
    Prefs::registerDefaults(*defaults);
    defaults->setInteger("historyRetentionDays", 0);

    const QString folder = home.path() + "/History";
    QElapsedTimer seeding;
    seeding.start();
    seed(folder);
    std::printf("seeded %d items in %.0f ms\n", kItems, seeding.nsecsElapsed() / 1e6);

    QElapsedTimer loading;
    loading.start();
    HistoryStore store(folder, *defaults);
    std::printf("store loaded %lld items in %.1f ms\n",
                static_cast<long long>(store.items().size()), loading.nsecsElapsed() / 1e6);

    // One change (a tag) on the full library: what the GUI thread pays, and when the index
    // holding it is on disk (written in the background).
    QElapsedTimer change;
    change.start();
    store.addTag(QStringLiteral("bench"), store.items().first().id);
    const double changeOnGui = change.nsecsElapsed() / 1e6;
    store.waitForIndexWrites();
    std::printf("one change at %d items: GUI thread %.2f ms, index on disk after %.1f ms\n", kItems,
                changeOnGui, change.nsecsElapsed() / 1e6);

    // The services a Library window is handed exist before it opens.
    FakeNavigator nowhere; // the bench opens no other window
    const std::unique_ptr<KeyboardLayout> layout = KeyboardLayout::fromServer();
    HotKeyCenter hotKeys(HotKeyGrabber::createDefault(layout.get()));
    ShortcutStore shortcuts(*defaults, hotKeys, layout.get(), {});

    // The first frame of each window: built, shown and painted once by the event loop. A
    // round of both first, uncounted (the process's first window and first text pay for
    // what every later one finds ready), then rounds in turn, and the median of each.
    std::unique_ptr<LibraryView> view;
    const auto makeOurs = [&] {
        auto made = std::make_unique<LibraryView>(store, shortcuts, nowhere);
        made->resize(1180, 760);
        return made;
    };
    const auto oursViewport = [](LibraryView& v) { return v.grid().viewport(); };
    // The yardstick: QListView in icon mode with uniform sizes over the same model.
    struct Yardstick {
        LibraryModel model;
        LibraryThumbnailCache cache;
        CellDelegate delegate;
        QListView list;
        explicit Yardstick(HistoryStore& store)
            : model(store)
            , delegate(model, cache) {
            list.setViewMode(QListView::IconMode);
            list.setUniformItemSizes(true);
            list.setResizeMode(QListView::Adjust);
            list.setMovement(QListView::Static);
            list.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
            list.setModel(&model);
            list.setItemDelegate(&delegate);
            list.resize(950, 690);
        }
    };
    std::unique_ptr<Yardstick> yardstick;
    const auto makeTheirs = [&] { return std::make_unique<Yardstick>(store); };
    const auto theirViewport = [](Yardstick& y) { return y.list.viewport(); };
    const auto theirWindow = [](Yardstick& y) -> QWidget& { return y.list; };
    const auto ourWindow = [](LibraryView& v) -> QWidget& { return v; };
    QList<double> ourFirsts, theirFirsts;
    for (int round = 0; round <= kRounds; ++round) {
        view.reset();
        const double ours = firstFrame(view, makeOurs, ourWindow, oursViewport);
        view.reset();
        yardstick.reset();
        const double theirs = firstFrame(yardstick, makeTheirs, theirWindow, theirViewport);
        yardstick.reset();
        if (round > 0) {
            ourFirsts.append(ours);
            theirFirsts.append(theirs);
        }
    }
    const double ourFirst = percentile(ourFirsts, 0.5);
    const double theirFirst = percentile(theirFirsts, 0.5);
    std::printf("first frame, %d rounds: grid %s ms; list view %s ms\n", kRounds,
                qPrintable(joined(ourFirsts)), qPrintable(joined(theirFirsts)));

    view = makeOurs();
    view->show();
    (void)QTest::qWaitForWindowExposed(view.get());
    LibraryGridView& grid = view->grid();
    const int stretch = int((kScrolledItems / grid.columnCount()) * (grid.cellHeight() + 22));
    const Scroll ours = scrollThrough(grid, stretch, [&] {
        (void)QTest::qWaitFor([&] { return !view->thumbnails().hasPending(); }, 10000);
        grid.viewport()->repaint();
    });
    std::printf("grid: first frame %.1f ms; scrolling %d frames: p50 %.2f ms, p99 %.2f ms, max "
                "%.2f ms (%d columns)\n",
                ourFirst, ours.frames, ours.p50, ours.p99, ours.max, grid.columnCount());
    view.reset();

    yardstick = makeTheirs();
    QListView& list = yardstick->list;
    LibraryThumbnailCache& cache = yardstick->cache;
    list.show();
    (void)QTest::qWaitForWindowExposed(&list);
    const Scroll theirs = scrollThrough(list, stretch, [&] {
        (void)QTest::qWaitFor([&] { return !cache.hasPending(); }, 10000);
        list.viewport()->repaint();
    });
    std::printf("list view: first frame %.1f ms; scrolling %d frames: p50 %.2f ms, p99 %.2f ms, "
                "max %.2f ms\n",
                theirFirst, theirs.frames, theirs.p50, theirs.p99, theirs.max);

    const bool met = ourFirst <= 3 * theirFirst && ours.max <= 16;
    std::printf("first frame %.1f ms vs %.1f ms (ratio %.3f); worst scrolling frame %.2f ms vs "
                "%.2f ms (ratio %.3f); goal %s\n",
                ourFirst, theirFirst, ourFirst / std::max(theirFirst, 0.001), ours.max, theirs.max,
                ours.max / std::max(theirs.max, 0.001), met ? "met" : "missed");
    return met ? 0 : 1;
}
