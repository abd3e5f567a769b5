// The scroll stitcher on frames of 1440 × 900, 2880 × 1800 and 5120 × 2880 pixels cut from
// a synthetic text page: `add` per frame with 1,000, 10,000 and 40,000 rows already
// stitched (the median of adds at a capture's pace after a warm-up, with the mean and the
// worst beside it), its parts (row hashes, offset search, appending), then `makeImage` and
// the preview. The yardstick is OpenCV's matchTemplate finding the offset of the same frame
// pairs (a band of the new frame searched in the previous one, in grey), timed alike;
// both print how many rows they got wrong. Last, the peak memory of a 5120-wide run to the
// row limit against the byte budget plus two frames.
#include "BenchFixtures.h"
#include "design/DS.h"
#include "scrolling/ScrollCaptureController.h"
#include "support/TestEnvironment.h"
#include "util/ScrollStitcher.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <numeric>
#include <thread>

namespace {

constexpr int titleRows = 56;
constexpr int bottomRows = 40;
constexpr int margin = 40;
// The row limit of the stitchers timed: room beyond the 40,000 rows of the longest length.
constexpr qint64 maxRows = 60000;

struct Size {
    int width, height;
};
constexpr Size sizes[] = {{1440, 900}, {2880, 1800}, {5120, 2880}};

// A page of text lines, `period` rows tall plus one frame height that repeats its top, so
// that a frame at any offset is one contiguous cut of it and every row within a period is
// as unique as real text is.
class Page {
public:
    explicit Page(Size size)
        : size_(size)
        , visible_(size.height - titleRows - bottomRows)
        , period_(3 * size.height) {
        rows_ = QImage(size.width, period_ + visible_, ScrollStitcher::kFormat);
        rows_.fill(Qt::white);
        QPainter p(&rows_);
        p.setRenderHint(QPainter::TextAntialiasing);
        const double scale = size.width / 1440.0;
        p.setFont(DS::systemFont(15 * scale));
        int i = 1;
        for (double y = 8 * scale; y < period_; y += 24 * scale, ++i) {
            p.setPen(QColor::fromHsvF(float(i % 7) / 7, 0.7f, 0.5f));
            p.drawText(QRectF(20 + (i % 3) * 9, y, size.width, 40 * scale),
                       Qt::AlignLeft | Qt::AlignTop,
                       QStringLiteral("Line %1: the quick brown fox %2 jumps over %3 dog; %4")
                           .arg(i)
                           .arg((i * 7919) % 1000)
                           .arg(QStringLiteral("lazy ").repeated(i % 5))
                           .arg(QStringLiteral("text ").repeated(2 + i % 40)));
        }
        p.end();
        for (int y = 0; y < visible_; ++y)
            std::memcpy(rows_.scanLine(period_ + y), rows_.constScanLine(y),
                        size_t(rows_.bytesPerLine()));
    }

    // How far a frame scrolls from the one before: about 40 % of the view.
    int step() const { return visible_ * 2 / 5 + 7; }

    // The window scrolled to `offset`: title bar, content, bottom bar, a thumb on the right.
    QImage frame(qint64 offset) const {
        QImage f(size_.width, size_.height, ScrollStitcher::kFormat);
        const int top = int(offset % period_);
        std::fill_n(reinterpret_cast<quint32*>(f.bits()), qsizetype(size_.width) * titleRows,
                    0xff262e4du);
        std::memcpy(f.scanLine(titleRows), rows_.constScanLine(top),
                    size_t(rows_.bytesPerLine()) * size_t(visible_));
        std::fill_n(reinterpret_cast<quint32*>(f.scanLine(titleRows + visible_)),
                    qsizetype(size_.width) * bottomRows, 0xffe5e5edu);
        const int thumb = titleRows + int(offset / 97 % (visible_ - 100));
        for (int y = thumb; y < thumb + 100; ++y)
            std::fill_n(reinterpret_cast<quint32*>(f.scanLine(y)) + size_.width - 12, 8,
                        0xff666666u);
        return f;
    }

private:
    Size size_;
    int visible_;
    int period_;
    QImage rows_;
};

double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// The offset of a frame pair by template matching: the band of `cur` just under its title
// bar, searched down `prev` (grey, squared differences, scrollbar left out).
int matchTemplateOffset(const QImage& prev, const QImage& cur, int band) {
    const cv::Rect columns(0, 0, prev.width() - margin, prev.height());
    const cv::Mat a(prev.height(), prev.width(), CV_8UC4, const_cast<uchar*>(prev.constBits()),
                    size_t(prev.bytesPerLine()));
    const cv::Mat b(cur.height(), cur.width(), CV_8UC4, const_cast<uchar*>(cur.constBits()),
                    size_t(cur.bytesPerLine()));
    cv::Mat greyPrev, greyCur, result;
    cv::cvtColor(a(columns), greyPrev, cv::COLOR_BGRA2GRAY);
    cv::cvtColor(b(cv::Rect(0, titleRows, columns.width, band)), greyCur, cv::COLOR_BGRA2GRAY);
    cv::matchTemplate(greyPrev, greyCur, result, cv::TM_SQDIFF);
    cv::Point best;
    cv::minMaxLoc(result, nullptr, nullptr, &best, nullptr);
    return best.y - titleRows;
}

// A stitcher grown to at least `rows` body rows; `offset` is where the next frame starts.
std::unique_ptr<ScrollStitcher> grown(const Page& page, qint64 rows, qint64& offset,
                                      qint64 maxBytes) {
    offset = 0;
    auto s = ScrollStitcher::create(page.frame(0), false, margin, maxRows, maxBytes);
    while (s && s->bodyRows() < rows) {
        offset += page.step();
        s->add(page.frame(offset));
    }
    return s;
}

// Writing one step's rows into memory the process has not touched before: what appending
// costs at the least wherever fresh pages are expensive (in a virtual machine, many times
// a copy into memory already in use).
double freshWriteMs(const Page& page, Size size) {
    const QImage rows = page.frame(0);
    const size_t bytes = size_t(page.step()) * size_t(size.width) * 4;
    double total = 0;
    for (int k = 0; k < 3; ++k) {
        const auto start = std::chrono::steady_clock::now();
        uchar* fresh = static_cast<uchar*>(std::malloc(bytes));
        std::memcpy(fresh, rows.constBits(), bytes);
        total += msSince(start);
        benchmark::DoNotOptimize(fresh);
        std::free(fresh);
    }
    return total / 3;
}

struct Figures {
    double hash = 0, offset = 0, add = 0, makeImage = 0, preview = 0, match = 0, fresh = 0;
    qint64 addWrong = 0, matchWrong = 0;
    // ms per add by rows already stitched: median, mean and worst of the timed adds
    std::map<qint64, double> addAt, addMean, addWorst;
    // ms of the calling thread's CPU time per add (median): what is left when the machine's
    // other work is taken out of the wall time
    std::map<qint64, double> addCpu;
};

constexpr int pairs = 6;
constexpr int warmUpAdds = 3;
constexpr int timedAdds = 9;

Figures measure(Size size) {
    const Page page(size);
    Figures f;
    // Offsets and hashes of frame pairs; both finders see the same pairs.
    const auto columns = ScrollStitcher::hashColumns(size.width, false, margin);
    for (int k = 0; k < pairs; ++k) {
        const qint64 o = qint64(k) * page.step();
        const QImage prev = page.frame(o), cur = page.frame(o + page.step());
        auto start = std::chrono::steady_clock::now();
        const auto hp = ScrollStitcher::rowHashes(prev, columns);
        const auto hc = ScrollStitcher::rowHashes(cur, columns);
        f.hash += msSince(start) / 2;
        start = std::chrono::steady_clock::now();
        const auto found = ScrollStitcher::findOffset(hp, hc, titleRows, bottomRows);
        f.offset += msSince(start);
        f.addWrong += std::abs(found.value_or(0) - page.step());
        start = std::chrono::steady_clock::now();
        const int matched = matchTemplateOffset(prev, cur, 128);
        f.match += msSince(start);
        f.matchWrong += std::abs(matched - page.step());
    }
    f.hash /= pairs;
    f.offset /= pairs;
    f.match /= pairs;
    f.fresh = freshWriteMs(page, size);

    // A limit beyond 40,000 rows, and a budget that holds it, so that the adds timed at each
    // length are all accepted.
    // At each length the adds are timed in the steady state of a capture: after a few
    // warm-up adds, frames offered at the pace a manual scroll capture takes them, and the
    // median of several adds (one add now and then meets the system's page faults, which
    // in a virtual machine swing from run to run); the mean and the worst beside it.
    const qint64 budget = qint64(maxRows + size.height) * size.width * 4;
    const auto pace = std::chrono::milliseconds(ScrollCaptureController::kManualMs);
    for (const qint64 rows : {1000, 10000, 40000}) {
        qint64 offset = 0;
        auto s = grown(page, rows, offset, budget);
        const qint64 stitched = s->bodyRows();
        std::vector<double> times, cpu;
        for (int k = 0; k < warmUpAdds + timedAdds; ++k) {
            const auto due = std::chrono::steady_clock::now() + pace;
            offset += page.step();
            const QImage next = page.frame(offset);
            std::this_thread::sleep_until(due);
            const double cpuStart = threadCpuMs();
            const auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(s->add(next));
            if (k >= warmUpAdds) {
                times.push_back(msSince(start));
                cpu.push_back(threadCpuMs() - cpuStart);
            }
        }
        std::sort(times.begin(), times.end());
        std::sort(cpu.begin(), cpu.end());
        f.addCpu[stitched] = cpu[cpu.size() / 2];
        f.addAt[stitched] = times[times.size() / 2];
        f.addMean[stitched] =
            std::accumulate(times.begin(), times.end(), 0.0) / double(times.size());
        f.addWorst[stitched] = times.back();
        if (rows == 10000) {
            f.makeImage = BenchFixtures::millisecondsOf([&] { s->makeImage(); }, 3);
            f.preview = BenchFixtures::millisecondsOf([&] { s->makePreview(360); }, 3);
        }
    }
    f.add = f.addAt.begin()->second;
    return f;
}

qint64 kilobytes(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field)))
                .trimmed()
                .split(' ')
                .first()
                .toLongLong();
    return -1;
}

// Peak resident memory of a 5120-wide run with the default budget until it is full, and
// its image made, above what the process held before; in bytes.
qint64 peakOfFullRun() {
    const Size size = sizes[2];
    const Page page(size);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5"); // resets the peak to the current size
    clear.close();
    const qint64 before = kilobytes("VmRSS:");
    {
        auto s = ScrollStitcher::create(page.frame(0), false, margin, 40000);
        qint64 offset = 0;
        while (s->add(page.frame(offset += page.step())).kind !=
               ScrollStitcher::AddResult::Kind::full) {
        }
        benchmark::DoNotOptimize(s->makeImage());
    }
    return (kilobytes("VmHWM:") - before) * 1024;
}

void BM_RowHashes(benchmark::State& state) {
    const Size size = sizes[state.range(0)];
    const QImage frame = Page(size).frame(0);
    const auto columns = ScrollStitcher::hashColumns(size.width, false, margin);
    for (auto _ : state)
        benchmark::DoNotOptimize(ScrollStitcher::rowHashes(frame, columns));
}

void BM_FindOffset(benchmark::State& state) {
    const Size size = sizes[state.range(0)];
    const Page page(size);
    const auto columns = ScrollStitcher::hashColumns(size.width, false, margin);
    const auto a = ScrollStitcher::rowHashes(page.frame(0), columns);
    const auto b = ScrollStitcher::rowHashes(page.frame(page.step()), columns);
    for (auto _ : state)
        benchmark::DoNotOptimize(ScrollStitcher::findOffset(a, b, titleRows, bottomRows));
}

void BM_MatchTemplate(benchmark::State& state) {
    const Size size = sizes[state.range(0)];
    const Page page(size);
    const QImage a = page.frame(0), b = page.frame(page.step());
    for (auto _ : state)
        benchmark::DoNotOptimize(matchTemplateOffset(a, b, 128));
}

BENCHMARK(BM_RowHashes)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindOffset)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatchTemplate)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    TestEnvironment env;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    // Memory first, while the process is small.
    const qint64 peak = peakOfFullRun();
    const qint64 frameBytes = qint64(sizes[2].width) * sizes[2].height * 4;
    const double memoryRatio = double(peak) / double(ScrollStitcher::kByteBudget + 2 * frameBytes);

    QString ratios;
    double worstGrowth = 0, worstCpuGrowth = 0;
    for (const Size size : sizes) {
        const Figures f = measure(size);
        const double first = f.addAt.begin()->second, last = f.addAt.rbegin()->second;
        std::printf(
            "%dx%d: add (median) %.2f ms (hash %.2f, offset %.3f, append %.2f) at %lld "
            "rows; %.2f ms at %lld; %.2f ms at %lld | mean %.2f / %.2f / %.2f ms, worst "
            "%.2f / %.2f / %.2f ms | calling thread's CPU %.2f / %.2f / %.2f ms | first write of "
            "one step into new memory %.2f ms | "
            "makeImage %.2f ms, preview %.2f ms | matchTemplate %.1f ms | rows wrong: "
            "stitcher %lld, matchTemplate %lld\n",
            size.width, size.height, first, f.hash, f.offset,
            std::max(0.0, first - f.hash - f.offset), (long long)f.addAt.begin()->first,
            std::next(f.addAt.begin())->second, (long long)std::next(f.addAt.begin())->first, last,
            (long long)f.addAt.rbegin()->first, f.addMean.begin()->second,
            std::next(f.addMean.begin())->second, f.addMean.rbegin()->second,
            f.addWorst.begin()->second, std::next(f.addWorst.begin())->second,
            f.addWorst.rbegin()->second, f.addCpu.begin()->second,
            std::next(f.addCpu.begin())->second, f.addCpu.rbegin()->second, f.fresh, f.makeImage,
            f.preview, f.match, (long long)f.addWrong, (long long)f.matchWrong);
        ratios += QStringLiteral("%1x%2 %3, ")
                      .arg(size.width)
                      .arg(size.height)
                      .arg(first / f.match, 0, 'f', 3);
        worstGrowth = std::max(worstGrowth, last / first);
        worstCpuGrowth =
            std::max(worstCpuGrowth, f.addCpu.rbegin()->second / f.addCpu.begin()->second);
    }
    std::printf("peak memory of a 5120-wide run to the limit: %.0f MiB (budget %lld MiB + two "
                "frames %.0f MiB)\n",
                peak / 1048576.0, (long long)(ScrollStitcher::kByteBudget >> 20),
                2 * frameBytes / 1048576.0);
    std::printf("ratio add/matchTemplate %sadd at ~40000 rows / at 1000 rows %.2f (worst; "
                "calling thread's CPU %.2f), peak memory / (budget + two frames) %.2f\n",
                qPrintable(ratios), worstGrowth, worstCpuGrowth, memoryRatio);
    return 0;
}
