/*
 * Builds a StudioModel on fakes and records what comes out of it. make() has to run first, since
 * edit() works on the model it creates; the callbacks it installs fill rebuilds, seeks and
 * timelineBuilds, which the tests then compare. HUD messages are read back from the test log,
 * starting at the position make() stored in hudFrom. The waiting helpers keep the event loop
 * running, so the model's timers and futures can proceed meanwhile.
 */
#include "StudioModelFixture.h"

#include "design/HUD.h"
#include "design/HUDView.h"
#include "support/TestLogLines.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

namespace {
// Initialized for its side effect during static initialization; the value is not read here.
const bool logOn = TestLogLines::enable();
}

void StudioModelTest::SetUp() {
    ASSERT_TRUE(dir.isValid());
}

StudioModel& StudioModelTest::make(const StudioSettings& settings, double duration,
                                   std::shared_ptr<const CursorTrack> track) {
    StudioModel::Recording recording;
    recording.source = source();
    recording.duration = duration;
    recording.sourceSize = QSizeF(320, 180);
    recording.fps = 30;
    recording.track = std::move(track);
    model = std::make_unique<StudioModel>(recording, settings, media, chooser, *own.defaults,
                                          own.pictures, own.windows);
    model->setOnRebuild([this](bool movie) { rebuilds.push_back(movie); });
    model->setOnSeek([this](double t) { seeks.push_back(t); });
    // Connected after construction, so signals sent while the model is being built are not
    // counted.
    QObject::connect(model.get(), &StudioModel::timelineChanged, [this] { ++timelineBuilds; });
    hudFrom = TestLogLines::read().size();
    return *model;
}

void StudioModelTest::edit(const std::function<void(StudioSettings&)>& change) {
    // Changes a copy, so the model sees one write however many setters `change` calls.
    StudioSettings settings = model->settings();
    change(settings);
    model->setSettings(settings);
}

QStringList StudioModelTest::hudTitles() const {
    return TestLogLines::hudTitles(hudFrom);
}

std::optional<ShownHud> StudioModelTest::lastHud() {
    // The result is ignored: after a timeout the loop below finds no message and the answer is
    // nullopt.
    QTest::qWaitFor([this] { return !hudTitles().isEmpty(); }, 5000);
    const QList<QJsonObject> lines = TestLogLines::read();
    for (qsizetype i = lines.size() - 1; i >= hudFrom; --i) {
        if (lines[i].value("event").toString() != "hud")
            continue;
        auto* view = dynamic_cast<HUDView*>(HUD::currentPanel());
        return ShownHud{lines[i].value("title").toString(),
                        view ? view->displayedDetail().replace('\n', ' ') : QString(),
                        lines[i].value("symbol").toString(), lines[i].value("duration").toDouble()};
    }
    return std::nullopt;
}

bool StudioModelTest::transcriptionsStarted(size_t n) {
    // Waiting for "at least" and then checking "exactly" makes a surplus start fail: with n = 1
    // and two calls recorded, this returns false.
    return QTest::qWaitFor([&] { return media.transcribed.size() >= n; }, 5000) &&
           media.transcribed.size() == n;
}

bool StudioModelTest::cleanUpsStarted(size_t n) {
    return QTest::qWaitFor([&] { return media.cleaned.size() >= n; }, 5000) &&
           media.cleaned.size() == n;
}

void StudioModelTest::pump(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

QList<Captions::Word> wordsOf(const QStringList& texts, double from) {
    QList<Captions::Word> words;
    for (const QString& text : texts) {
        // Each word lasts 0.3 s and starts 0.4 s after the previous one: from 1.0, the first is
        // 1.0 to 1.3 and the second 1.4 to 1.7.
        words.append({text, from, from + 0.3});
        from += 0.4;
    }
    return words;
}
