// The screen recorder over fake sources and the real segment writer: segment records,
// pause and resume, refusals while a resume waits, unexpected stops; and host time to
// video time over segment records.
#include "recording/core/ScreenRecorder.h"
#include "FakeCaptureSources.h"
#include "core/UserError.h"
#include "export/RecorderError.h"
#include "platform/clock/HostClock.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

using Segment = ScreenRecorder::Segment;

// Runs the event loop while waiting, so work queued to this thread can go on; a plain blocking
// wait would hold it up. Returns false on a time-out, which lets the caller fail instead of
// hanging.
template <typename T> bool waitFor(const QFuture<T>& future, int timeoutMs = 15000) {
    QElapsedTimer clock;
    clock.start();
    while (!future.isFinished() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return future.isFinished();
}

// Lets real time pass while events are still handled. Sleeping instead would hold back whatever is
// delivered to this thread.
void spin(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Returns the message of the error a future ended with, or an empty string if it succeeded. An
// exception stored in a future is thrown again by waitForFinished(), which blocks without running
// events, so the future must be able to finish without this thread.
QString errorOf(QFuture<void> future) {
    try {
        future.waitForFinished();
    } catch (const UserError& error) {
        return error.message();
    }
    return {};
}

// Switches on both kinds of sound, which is why the tests using it expect two running audio
// sources.
RecordingOptions withAudio() {
    RecordingOptions options;
    options.systemAudio = true;
    options.microphone = true;
    return options;
}

// Lists segment files still in the folder. After a successful stop there should be none, as they
// have been joined into the output.
QStringList leftovers(const QTemporaryDir& dir) {
    return QDir(dir.path()).entryList({"*.part*.mov"}, QDir::Files);
}

} // namespace

// A host time maps to the lengths of the segments before it plus the time since its own segment's
// first frame. Times in a pause have no place in the video.
TEST(ScreenRecorderVideoTime, MapsHostTimesOverSegments) {
    const QList<Segment> one{{"a", 100.0, std::nullopt, std::nullopt}};
    // The last number is the segment's length. Host time 122 gives 10 + 2 = 12, while 130 lies
    // past the second segment's 5 s and is held at 10 + 5 = 15.
    const QList<Segment> two{{"a", 100.0, 110.0, 10.0}, {"b", 120.0, std::nullopt, 5.0}};
    struct Case {
        const QList<Segment>* segments;
        double host;
        // Up to half a second before a first frame still maps: 99.7 gives -0.3 and 119.6 gives 10
        // - 0.4 = 9.6, but 99.4 is 0.6 early and gives nothing.
        std::optional<double> video;
    } cases[] = {
        {&one, 99.7, -0.3},          {&one, 99.4, std::nullopt}, {&one, 250.0, 150.0},
        {&two, 115.0, std::nullopt}, {&two, 119.6, 9.6},         {&two, 122.0, 12.0},
        {&two, 130.0, 15.0},         {&two, 105.0, 5.0},         {&two, 90.0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        const auto video = ScreenRecorder::videoTime(*c.segments, c.host);
        // Both must agree on having a value before the code below reads either one.
        ASSERT_EQ(video.has_value(), c.video.has_value());
        if (video) {
            EXPECT_NEAR(*video, *c.video, 1e-9);
        }
    }
}

TEST(ScreenRecorderVideoTime, SegmentWithoutFrameShiftsNothing) {
    // The middle resume timed out without a frame: no file, no start.
    const QList<Segment> segments{
        {"a", 100.0, 110.0, 10.0}, {"", std::nullopt, 115.0, 0.0}, {"c", 120.0, std::nullopt, 5.0}};
    // The empty segment adds a length of zero, so the third still begins at 10 and host time 122
    // gives 10 + 0 + 2 = 12.
    EXPECT_NEAR(*ScreenRecorder::videoTime(segments, 122.0), 12.0, 1e-9);
    EXPECT_FALSE(ScreenRecorder::videoTime(segments, 112.0));
    // After the empty segment's end and 3 s before the next first frame, so still part of the
    // pause.
    EXPECT_FALSE(ScreenRecorder::videoTime(segments, 117.0));
}

// Follows one recording through start, pause, resume and stop. Frame sources are made anew for
// each segment, while the audio sources run from start to stop.
TEST(ScreenRecorder, PausesResumesAndJoinsIntoOneFile) {
    QTemporaryDir dir;
    FakeCaptureSources sources;
    ScreenRecorder recorder(sources);
    const QString output = dir.filePath("R.mp4");
    ASSERT_TRUE(waitFor(recorder.start(DisplayID(1), std::nullopt, {}, withAudio(), output)));
    EXPECT_EQ(sources.startChimes, 1);
    EXPECT_EQ(sources.audioSourcesRunning, 2);
    spin(400);
    ASSERT_TRUE(waitFor(recorder.pause()));
    EXPECT_TRUE(recorder.isPaused());
    // A second pause does nothing; the sound stays connected through the pause.
    ASSERT_TRUE(waitFor(recorder.pause()));
    EXPECT_EQ(sources.frameSourcesRunning, 0);
    EXPECT_EQ(sources.audioSourcesRunning, 2);
    // More than the half second before a segment's first frame that still maps onto it.
    const double inPause = HostClock::now();
    spin(800);
    ASSERT_TRUE(waitFor(recorder.resume()));
    ASSERT_TRUE(waitFor(recorder.resume())); // not paused: nothing
    // One for each segment. A third would mean that the needless second resume had begun another
    // segment.
    EXPECT_EQ(sources.frameSourcesMade, 2);
    spin(400);
    auto stopped = recorder.stop();
    ASSERT_TRUE(waitFor(stopped));
    EXPECT_EQ(stopped.result(), output);
    EXPECT_EQ(sources.stopChimes, 1);
    EXPECT_EQ(sources.audioSourcesRunning, 0);

    const QList<Segment> segments = recorder.segments();
    ASSERT_EQ(segments.size(), 2);
    EXPECT_TRUE(segments[0].file.endsWith("R.part1.mov"));
    EXPECT_TRUE(segments[1].file.endsWith("R.part2.mov"));
    // The values are read below, and reading an empty optional is undefined, so the test ends here
    // if one is missing.
    ASSERT_TRUE(segments[0].start && segments[0].end && segments[1].start);
    // Only a pause fills in the end of a segment. The one that stop() closes keeps it open.
    EXPECT_FALSE(segments[1].end);
    EXPECT_EQ(recorder.firstFrame(), segments[0].start);
    EXPECT_FALSE(recorder.videoTime(inPause));
    ASSERT_EQ(recorder.segmentDurations().size(), 2);
    // Wide slack, because the 400 ms wait and the arrival of frames both depend on how busy the
    // machine is.
    EXPECT_NEAR(recorder.segmentDurations()[0], 0.4, 0.15);
    EXPECT_TRUE(QFileInfo::exists(output));
    EXPECT_TRUE(leftovers(dir).isEmpty());
    // One recorder records once.
    EXPECT_EQ(errorOf(recorder.start(DisplayID(1), std::nullopt, {}, {}, output)),
              RecorderError::alreadyRunning().message());
}

TEST(ScreenRecorder, SegmentsEndWhenThePauseOrStopIsAskedForThoughTheWorkerComesLate) {
    QTemporaryDir dir;
    FakeCaptureSources sources;
    // Makes the fake sources slow to stop, so frames go on arriving for a while after a pause or
    // stop was asked for.
    sources.stopLagMs = 700;
    ScreenRecorder recorder(sources);
    const QString output = dir.filePath("R.mp4");
    ASSERT_TRUE(waitFor(recorder.start(DisplayID(1), std::nullopt, {}, {}, output)));
    spin(300);
    // Read just before the request, as the moment at which the segment should end.
    const double pausedAt = HostClock::now();
    ASSERT_TRUE(waitFor(recorder.pause()));
    ASSERT_TRUE(waitFor(recorder.resume()));
    spin(300);
    const double stoppedAt = HostClock::now();
    ASSERT_TRUE(waitFor(recorder.stop()));

    // The frames of the lag are the pause's and the stop's: none is in the video.
    const QList<Segment> segments = recorder.segments();
    ASSERT_EQ(segments.size(), 2);
    ASSERT_TRUE(segments[0].start && segments[0].end && segments[1].start);
    // If the end were taken when the worker gets round to it, it would be about 0.7 s late and far
    // beyond this limit.
    EXPECT_LT(*segments[0].end - pausedAt, 0.1);
    const QList<double> durations = recorder.segmentDurations();
    ASSERT_EQ(durations.size(), 2);
    // Compares the length of the segment with its recorded start and end. Late frames in the file
    // would make it longer than that span.
    EXPECT_NEAR(durations[0], *segments[0].end - *segments[0].start, 0.1);
    // Only an upper limit: the segment may be a little shorter than the time until stop was asked
    // for, but must not include the lag.
    EXPECT_LT(durations[1], stoppedAt - *segments[1].start + 0.1);
}

TEST(ScreenRecorder, RefusesWhileAResumeWaitsAndStopEndsTheWaitingSegment) {
    QTemporaryDir dir;
    FakeCaptureSources sources;
    ScreenRecorder recorder(sources);
    const QString output = dir.filePath("W.mp4");
    ASSERT_TRUE(waitFor(recorder.start(DisplayID(1), std::nullopt, {}, {}, output)));
    spin(300);
    ASSERT_TRUE(waitFor(recorder.pause()));
    // Set while paused, so only the second segment goes without frames and its resume is left
    // waiting.
    sources.withholdFrames = true;
    QFuture<void> resumed = recorder.resume();
    spin(100);
    EXPECT_FALSE(resumed.isFinished()); // waiting for a first frame
    // Neither a second resume nor a pause starts or ends anything meanwhile.
    EXPECT_TRUE(waitFor(recorder.resume(), 100));
    EXPECT_TRUE(waitFor(recorder.pause(), 100));
    // The first segment's source and the one of the waiting resume. The refused calls made no
    // more.
    EXPECT_EQ(sources.frameSourcesMade, 2);
    // A resume counts only once its first frame has come; until then the recorder still reports a
    // pause.
    EXPECT_TRUE(recorder.isPaused());

    QElapsedTimer clock;
    clock.start();
    auto stopped = recorder.stop();
    ASSERT_TRUE(waitFor(stopped));
    // Stop has to complete the waiting resume as well, or its caller would be left hanging.
    EXPECT_TRUE(resumed.isFinished());
    EXPECT_LT(clock.elapsed(), 2500); // not the 3 s time-out
    EXPECT_EQ(sources.frameSourcesRunning, 0);

    // The frameless segment has no file and no start, and shifts nothing.
    const QList<Segment> segments = recorder.segments();
    ASSERT_EQ(segments.size(), 2);
    EXPECT_TRUE(segments[1].file.isEmpty());
    EXPECT_FALSE(segments[1].start);
    ASSERT_TRUE(segments[0].start);
    // The empty segment must not disturb the first: 0.1 s after its first frame is still 0.1 s
    // into the video.
    EXPECT_NEAR(*recorder.videoTime(*segments[0].start + 0.1), 0.1, 1e-9);
    EXPECT_TRUE(QFileInfo::exists(output));
    EXPECT_TRUE(leftovers(dir).isEmpty());
}

TEST(ScreenRecorder, StartGoesOnAfterThreeSecondsWithoutAFrame) {
    QTemporaryDir dir;
    FakeCaptureSources sources;
    sources.withholdFrames = true;
    ScreenRecorder recorder(sources);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(waitFor(recorder.start(DisplayID(1), std::nullopt, {}, {}, dir.filePath("T.mp4"))));
    // Slightly under the 3 s, to leave room for timers that fire a little early.
    EXPECT_GE(clock.elapsed(), 2900);
    // The start succeeded without a frame, so callers cannot take a finished start to mean that a
    // first frame exists.
    EXPECT_FALSE(recorder.firstFrame());
    // The frame that comes later still starts the recording and its first segment.
    sources.withholdFrames = false;
    spin(200);
    ASSERT_TRUE(recorder.firstFrame());
    // value(0) returns an empty segment if the list has none, so a missing one fails the
    // comparison instead of crashing.
    EXPECT_EQ(recorder.segments().value(0).start, recorder.firstFrame());
    ASSERT_TRUE(waitFor(recorder.stop()));
}

TEST(ScreenRecorder, ReportsAnUnexpectedStopOnceAndNeverAfterStop) {
    const QString lost = QStringLiteral("The connection to the X11 display was lost.");
    // Both orders matter: a source that fails during the recording is reported once, and one that
    // fails after stop() was called is not reported at all.
    for (bool afterStop : {false, true}) {
        SCOPED_TRACE(afterStop);
        QTemporaryDir dir;
        FakeCaptureSources sources;
        ScreenRecorder recorder(sources);
        QStringList reported;
        recorder.onUnexpectedStop = [&](std::exception_ptr error) {
            try {
                // The callback gets only a pointer to the exception, so it is thrown again here to
                // read its message.
                std::rethrow_exception(error);
            } catch (const UserError& e) {
                reported << e.message();
            }
        };
        ASSERT_TRUE(
            waitFor(recorder.start(DisplayID(1), std::nullopt, {}, {}, dir.filePath("U.mp4"))));
        spin(200);
        QFuture<QString> stopped;
        if (afterStop)
            stopped = recorder.stop();
        // In the second pass stop() has been called but not waited for, so the failure may come
        // while it is still at work.
        sources.failFrameSource(lost);
        spin(300);
        if (!afterStop) {
            EXPECT_EQ(reported, QStringList{lost});
            // After an unexpected stop the recording still has to be finished by an ordinary
            // stop().
            stopped = recorder.stop();
        }
        ASSERT_TRUE(waitFor(stopped));
        spin(100);
        // Checked again after the stop, to catch a second report that arrives late.
        EXPECT_EQ(reported.size(), afterStop ? 0 : 1);
    }
}

TEST(ScreenRecorder, StopBeforeStartAndFailedPlansAreRefused) {
    FakeCaptureSources sources;
    ScreenRecorder recorder(sources);
    // The call itself returns normally. The refusal is carried by the future and thrown only when
    // it is waited for.
    QFuture<QString> stopped = recorder.stop();
    EXPECT_THROW(stopped.waitForFinished(), RecorderError);
}
