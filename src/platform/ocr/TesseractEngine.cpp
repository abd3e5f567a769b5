#include "platform/ocr/TesseractEngine.h"

#include "core/UserError.h"
#include "platform/ocr/TextImagePreparation.h"
#include "platform/ocr/TextRegions.h"

#include <QtConcurrent>
#include <atomic>
#include <dlfcn.h>
#include <numeric>
#include <optional>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

namespace {

// Lines the engine itself doubts this much are noise (icons, QR modules, photo texture).
constexpr float kMinLineConfidence = 45.0f;
// Screen pixels are about 96 per inch; the engine sizes its layout rules by resolution.
constexpr int kScreenDPI = 96;
// A block whose reading has fewer characters than this share of what its ink holds (about one
// character per half a line height of line length) was read badly: a layout the block finder
// got wrong. The whole image is then read as the engine lays it out, and its lines replace
// the block's when they hold more.
constexpr double kWeakBlockShare = 0.4;
constexpr int kWeakBlockMinCharacters = 8;
// Two lines of different blocks that share this much of the smaller one's area are one line.
constexpr double kSameLineOverlap = 0.5;

// The engine parallelises inside a line with OpenMP. With a pool of engines that only
// oversubscribes the cores (and its threads wake each other for every line), so OpenMP is kept
// to one thread: the same as OMP_THREAD_LIMIT=1, which can't be set from inside the process
// once the OpenMP runtime has started. The setting belongs to the calling thread, so every
// worker makes it before it runs an engine.
void keepOpenMPSingleThreaded() {
    using SetLevels = void (*)(int);
    static const auto setMaxActiveLevels =
        reinterpret_cast<SetLevels>(dlsym(RTLD_DEFAULT, "omp_set_max_active_levels"));
    if (setMaxActiveLevels)
        setMaxActiveLevels(0);
}

// English first, then every other installed language (the engine tries them in this order).
std::string languagesFrom(const std::vector<std::string>& available) {
    std::string languages = "eng";
    for (const std::string& lang : available) {
        // osd and equ are layout and formula models, not languages of text.
        if (lang == "eng" || lang == "osd" || lang == "equ")
            continue;
        languages += "+" + lang;
    }
    return languages;
}

QString trimmedLine(const char* utf8) {
    QString text = QString::fromUtf8(utf8);
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return text;
}

} // namespace

struct TesseractEngine::Block {
    QImage grey;    // the prepared block
    QPointF origin; // where its top-left corner lies in the source image
    double scale;   // prepared pixels per source pixel
    bool literal;   // dictionaries off, character boxes wanted
    // One uniform block of text, or a layout (several merged blocks, the whole image) that
    // the engine divides itself.
    bool layout;
};

// One image's blocks, taken one at a time by every worker that helps to read it.
struct TesseractEngine::Job {
    QImage grey;
    QList<TextRegion> regions;
    std::vector<int> order; // largest blocks first, so that no worker is left with a big one
    bool upscale;
    bool literal;
    std::atomic<size_t> next{0};
    std::vector<QList<TextLine>> lines; // per region, each written by the worker that read it
};

namespace {

// A box of the engine, in block pixels, as a rectangle in source-image pixels.
QRectF sourceBox(const tesseract::ResultIterator& it, tesseract::PageIteratorLevel level,
                 QPointF origin, double scale) {
    int left = 0, top = 0, right = 0, bottom = 0;
    it.BoundingBox(level, &left, &top, &right, &bottom);
    return QRectF(QPointF(left, top) / scale + origin, QSizeF(right - left, bottom - top) / scale);
}

template <typename Block>
QList<TextLine> plainLines(tesseract::ResultIterator& it, const Block& block) {
    QList<TextLine> lines;
    do {
        const std::unique_ptr<char[]> utf8(it.GetUTF8Text(tesseract::RIL_TEXTLINE));
        if (!utf8)
            continue;
        const QString text = trimmedLine(utf8.get());
        if (text.trimmed().isEmpty())
            continue;
        if (it.Confidence(tesseract::RIL_TEXTLINE) < kMinLineConfidence)
            continue;
        lines << TextLine{
            text, sourceBox(it, tesseract::RIL_TEXTLINE, block.origin, block.scale), {}};
    } while (it.Next(tesseract::RIL_TEXTLINE));
    return lines;
}

// Lines built symbol by symbol, so that every UTF-16 unit of the text has its box. Words are
// joined by one space whose box spans the gap between them. Without dictionaries the engine
// sometimes ends a word inside a long run of letters and digits (a key, a token), its last
// symbol's box reaching over the next word: words that overlap like that are one word.
template <typename Block>
QList<TextLine> literalLines(tesseract::ResultIterator& it, const Block& block) {
    QList<TextLine> lines;
    std::optional<TextLine> line;
    bool keep = false;
    const auto flush = [&] {
        if (line && keep && !line->text.trimmed().isEmpty())
            lines << *line;
        line.reset();
    };
    do {
        if (it.Empty(tesseract::RIL_SYMBOL))
            continue;
        if (!line || it.IsAtBeginningOf(tesseract::RIL_TEXTLINE)) {
            flush();
            line =
                TextLine{{}, sourceBox(it, tesseract::RIL_TEXTLINE, block.origin, block.scale), {}};
            keep = it.Confidence(tesseract::RIL_TEXTLINE) >= kMinLineConfidence;
        } else if (it.IsAtBeginningOf(tesseract::RIL_WORD) && !line->characterBoxes.isEmpty()) {
            const QRectF next = sourceBox(it, tesseract::RIL_SYMBOL, block.origin, block.scale);
            const QRectF& previous = line->characterBoxes.back();
            if (next.left() >= previous.right()) {
                line->text += QLatin1Char(' ');
                line->characterBoxes << QRectF(QPointF(previous.right(), line->bounds.top()),
                                               QPointF(next.left(), line->bounds.bottom()));
            }
        }
        const std::unique_ptr<char[]> utf8(it.GetUTF8Text(tesseract::RIL_SYMBOL));
        if (!utf8)
            continue;
        const QString symbol = QString::fromUtf8(utf8.get());
        const QRectF box = sourceBox(it, tesseract::RIL_SYMBOL, block.origin, block.scale);
        line->text += symbol;
        for (qsizetype i = 0; i < symbol.size(); ++i)
            line->characterBoxes << box;
    } while (it.Next(tesseract::RIL_SYMBOL));
    flush();
    return lines;
}

} // namespace

TesseractEngine::TesseractEngine(int engineCount)
    : engineCount_(std::max(1, engineCount)) {
    workers_.setMaxThreadCount(engineCount_);
    workers_.setExpiryTimeout(-1); // threads and their engines stay for the process
}

TesseractEngine::~TesseractEngine() {
    shutDown();
}

void TesseractEngine::shutDown() {
    stopping_ = true;
    {
        // Wakes a worker that waits for an engine, so that it sees the flag.
        std::lock_guard lock(mutex_);
        engineReturned_.notify_all();
    }
    workers_.waitForDone();
    std::lock_guard lock(mutex_);
    idle_[0].clear();
    idle_[1].clear();
    loaded_ = 0;
}

namespace {

UserError stoppedError() {
    return UserError(QStringLiteral("Text recognition stopped because Vistrel is quitting."));
}

// The engine asks this between words; true ends the recognition of the block.
bool cancelWhenStopping(void* stopping, int /*words*/) {
    return static_cast<std::atomic_bool*>(stopping)->load();
}

} // namespace

std::unique_ptr<tesseract::TessBaseAPI> TesseractEngine::loadEngine(bool literal) {
    // Dictionary settings only take effect when the engine is loaded.
    std::vector<std::string> names, values;
    if (literal)
        for (const char* dawg : {"load_system_dawg", "load_freq_dawg", "load_punc_dawg",
                                 "load_number_dawg", "load_unambig_dawg", "load_bigram_dawg"}) {
            names.emplace_back(dawg);
            values.emplace_back("0");
        }
    const auto init = [&](tesseract::TessBaseAPI& engine, const char* languages) {
        return engine.Init(nullptr, languages, tesseract::OEM_LSTM_ONLY, nullptr, 0, &names,
                           &values, false);
    };
    auto engine = std::make_unique<tesseract::TessBaseAPI>();
    // English is the base; its data folder tells which other languages are installed.
    if (init(*engine, "eng") != 0)
        return nullptr;
    std::vector<std::string> available;
    engine->GetAvailableLanguagesAsVector(&available);
    const std::string languages = languagesFrom(available);
    if (languages != "eng" && init(*engine, languages.c_str()) != 0 &&
        init(*engine, "eng") != 0) // data it can't load
        return nullptr;
    engine->SetVariable("debug_file", "/dev/null");
    engine->SetPageSegMode(tesseract::PSM_AUTO);
    return engine;
}

std::unique_ptr<tesseract::TessBaseAPI> TesseractEngine::takeEngine(bool literal) {
    {
        std::unique_lock lock(mutex_);
        // No more engines than workers: wait for one that is loaded or in use to come back.
        engineReturned_.wait(lock, [this] {
            return stopping_ || !idle_[0].empty() || !idle_[1].empty() || loaded_ < engineCount_;
        });
        if (stopping_)
            throw stoppedError();
        auto& mine = idle_[literal];
        if (!mine.empty()) {
            auto engine = std::move(mine.back());
            mine.pop_back();
            return engine;
        }
        // An idle engine of the other kind makes room for one of this kind.
        if (loaded_ >= engineCount_)
            idle_[!literal].pop_back();
        else
            ++loaded_;
    }
    auto engine = loadEngine(literal);
    if (!engine) {
        std::lock_guard lock(mutex_);
        --loaded_;
        engineReturned_.notify_one();
        throw UserError(QStringLiteral("Text recognition needs the Tesseract language data "
                                       "(package tesseract-ocr-eng)."));
    }
    return engine;
}

void TesseractEngine::giveBack(std::unique_ptr<tesseract::TessBaseAPI> engine, bool literal) {
    std::lock_guard lock(mutex_);
    idle_[literal].push_back(std::move(engine));
    engineReturned_.notify_one();
}

void TesseractEngine::warmUp() {
    for (int i = 0; i < engineCount_; ++i) {
        QThreadPool* pool = &workers_;
        auto task = QtConcurrent::run(pool, [this] {
            {
                std::lock_guard lock(mutex_);
                if (stopping_ || loaded_ >= engineCount_)
                    return;
                ++loaded_;
            }
            auto engine = loadEngine(false);
            std::lock_guard lock(mutex_);
            if (engine)
                idle_[0].push_back(std::move(engine));
            else
                --loaded_;
            engineReturned_.notify_one();
        });
        Q_UNUSED(task);
    }
}

QList<TextLine> TesseractEngine::recognizeBlock(const Block& block) {
    auto engine = takeEngine(block.literal);
    engine->SetPageSegMode(block.layout ? tesseract::PSM_AUTO : tesseract::PSM_SINGLE_BLOCK);
    engine->SetImage(block.grey.constBits(), block.grey.width(), block.grey.height(), 1,
                     int(block.grey.bytesPerLine()));
    engine->SetSourceResolution(qRound(kScreenDPI * block.scale));
    tesseract::ETEXT_DESC monitor;
    monitor.cancel = &cancelWhenStopping;
    monitor.cancel_this = &stopping_;
    QList<TextLine> lines;
    if (engine->Recognize(&monitor) == 0 && !stopping_) {
        std::unique_ptr<tesseract::ResultIterator> it(engine->GetIterator());
        if (it)
            lines = block.literal ? literalLines(*it, block) : plainLines(*it, block);
    }
    engine->Clear();
    giveBack(std::move(engine), block.literal);
    return lines;
}

void TesseractEngine::readBlocks(Job& job) {
    keepOpenMPSingleThreaded();
    for (size_t i = job.next++; i < job.order.size() && !stopping_; i = job.next++) {
        const TextRegion& region = job.regions[job.order[i]];
        const PreparedTextImage prepared = TextImagePreparation::prepareBlock(
            job.grey, region.rect, region.lineHeight, job.upscale);
        if (prepared.grey.isNull())
            continue;
        // The block's pixel (0, 0) is the source's rect.topLeft(); the border lies before it.
        const QPointF origin =
            QPointF(region.rect.topLeft()) - QPointF(prepared.offset) / prepared.scale;
        Block block{prepared.grey, origin, prepared.scale, job.literal, false};
        QList<TextLine> lines = recognizeBlock(block);
        if (lines.isEmpty()) {
            // Light text with a dark outline or shadow on a mid-tone picture can go either
            // way: a block that gave nothing is read once more the other way round.
            block.grey.invertPixels();
            lines = recognizeBlock(block);
        }
        job.lines[job.order[i]] = lines;
    }
}

namespace {

qsizetype characterCount(const QList<TextLine>& lines) {
    qsizetype count = 0;
    for (const TextLine& line : lines)
        for (const QChar c : line.text)
            count += !c.isSpace();
    return count;
}

double overlapShare(const QRectF& a, const QRectF& b) {
    const QRectF common = a.intersected(b);
    const double smaller = std::min(a.width() * a.height(), b.width() * b.height());
    return smaller > 0 ? common.width() * common.height() / smaller : 0.0;
}

} // namespace

void TesseractEngine::replaceWeakBlocks(Job& job) {
    std::vector<int> weak;
    for (int i = 0; i < int(job.regions.size()); ++i) {
        const TextRegion& region = job.regions[i];
        const double expected = region.inkLength / (0.5 * std::max(1, region.lineHeight));
        if (expected >= kWeakBlockMinCharacters &&
            characterCount(job.lines[size_t(i)]) < kWeakBlockShare * expected)
            weak.push_back(i);
    }
    if (weak.empty() || stopping_)
        return;
    // The image as it is, the way the engine reads a page by itself.
    const PreparedTextImage prepared =
        TextImagePreparation::prepareBlock(job.grey, job.grey.rect(), 0, false);
    const QPointF origin = -QPointF(prepared.offset);
    const QList<TextLine> whole =
        recognizeBlock(Block{prepared.grey, origin, 1.0, job.literal, true});
    for (const int i : weak) {
        const QRectF area = job.regions[i].rect;
        QList<TextLine> inside;
        for (const TextLine& line : whole)
            if (area.contains(line.bounds.center()))
                inside << line;
        if (characterCount(inside) > characterCount(job.lines[size_t(i)]))
            job.lines[size_t(i)] = inside;
    }
}

QList<TextLine> TesseractEngine::withoutRepeats(const std::vector<QList<TextLine>>& blocks) {
    QList<TextLine> lines;
    QList<int> from; // the block of each kept line
    for (int b = 0; b < int(blocks.size()); ++b)
        for (const TextLine& line : blocks[size_t(b)]) {
            qsizetype same = -1;
            for (qsizetype k = 0; k < lines.size() && same < 0; ++k)
                if (from[k] != b && overlapShare(lines[k].bounds, line.bounds) > kSameLineOverlap)
                    same = k;
            if (same < 0) {
                lines << line;
                from << b;
            } else if (characterCount({line}) > characterCount({lines[same]})) {
                lines[same] = line;
            }
        }
    return lines;
}

QFuture<QList<TextLine>> TesseractEngine::recognize(const QImage& image,
                                                    TextRecognitionLevel level) {
    // Everything runs on the engine's workers; the caller may be the GUI thread.
    return QtConcurrent::run(&workers_, [this, image, level] {
        if (stopping_)
            throw stoppedError();
        auto job = std::make_shared<Job>();
        job->grey = TextImagePreparation::toGrey(image);
        job->regions = TextRegions::find(job->grey);
        job->upscale = level != TextRecognitionLevel::fast;
        job->literal = level == TextRecognitionLevel::literal;
        job->lines.resize(job->regions.size());
        job->order.resize(job->regions.size());
        std::iota(job->order.begin(), job->order.end(), 0);
        std::sort(job->order.begin(), job->order.end(), [&regions = job->regions](int a, int b) {
            const QRect& ra = regions[a].rect;
            const QRect& rb = regions[b].rect;
            return qint64(ra.width()) * ra.height() > qint64(rb.width()) * rb.height();
        });
        // Free workers help with the blocks; this one reads too, and a helper that has not
        // started by the time the blocks are done finds nothing left.
        QList<QFuture<void>> helpers;
        const int helperCount = std::min<int>(engineCount_, int(job->regions.size())) - 1;
        for (int i = 0; i < helperCount; ++i)
            helpers << QtConcurrent::run(&workers_, [this, job] { readBlocks(*job); });
        readBlocks(*job);
        for (QFuture<void>& helper : helpers)
            helper.waitForFinished();
        if (stopping_)
            throw stoppedError();
        replaceWeakBlocks(*job);
        return withoutRepeats(job->lines);
    });
}
