#pragma once

#include "core/UserError.h"
#include "studio/render/StudioMediaEngine.h"
#include "studio/window/StudioFileChooser.h"
#include "studio/window/StudioModel.h"
#include "support/TestDocumentServices.h"

#include <QPromise>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// The media work of the Studio actions, ended by the test: each call hands back the future
// of a promise the test finishes, fails or drops.
class FakeMediaEngine : public StudioMediaEngine {
public:
    bool allowed = true;
    std::vector<QString> transcribed;
    std::vector<QString> cleaned;

    QFuture<bool> authorize() override { return QtFuture::makeReadyFuture(allowed); }
    QFuture<QList<Captions::Word>> timedWords(const QString& source) override {
        transcribed.push_back(source);
        words_.push_back(std::make_shared<QPromise<QList<Captions::Word>>>());
        words_.back()->start();
        return words_.back()->future();
    }
    QFuture<void> cleanUpVoice(const QString& source) override {
        cleaned.push_back(source);
        cleanUps_.push_back(std::make_shared<QPromise<void>>());
        cleanUps_.back()->start();
        return cleanUps_.back()->future();
    }

    // Ends the last transcription with `words`, or with a failure saying `message`.
    void finishTranscription(const QList<Captions::Word>& words) {
        words_.back()->addResult(words);
        words_.back()->finish();
    }
    void failTranscription(const QString& message) {
        words_.back()->setException(std::make_exception_ptr(UserError(message)));
        words_.back()->finish();
    }
    void finishCleanUp() { cleanUps_.back()->finish(); }
    void failCleanUp(const QString& message) {
        cleanUps_.back()->setException(std::make_exception_ptr(UserError(message)));
        cleanUps_.back()->finish();
    }

private:
    std::vector<std::shared_ptr<QPromise<QList<Captions::Word>>>> words_;
    std::vector<std::shared_ptr<QPromise<void>>> cleanUps_;
};

// Answers the file choosers with the next queued answer (none: cancelled) and keeps what
// each was asked.
class FakeChooser : public StudioFileChooser {
public:
    std::vector<std::optional<QString>> answers;
    std::vector<Request> saves;
    std::vector<Request> opens;

    std::optional<QString> saveFile(const Request& request) override {
        saves.push_back(request);
        return next();
    }
    std::optional<QString> openFile(const Request& request) override {
        opens.push_back(request);
        return next();
    }

private:
    std::optional<QString> next() {
        if (answers.empty())
            return std::nullopt;
        std::optional<QString> answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
};

// A shown HUD message: title, symbol and duration from the test log, detail from the panel.
struct ShownHud {
    QString title;
    QString detail;
    QString symbol;
    double duration = 0;
};

// A model on a recording in a temporary folder ("talk.mp4", never written), with the fakes
// and defaults and caches of its own, and what its callbacks were called with.
class StudioModelTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    FakeMediaEngine media;
    FakeChooser chooser;
    // The defaults and background caches the model is handed.
    TestDocumentServices own;
    std::unique_ptr<StudioModel> model;
    std::vector<bool> rebuilds;
    std::vector<double> seeks;
    int timelineBuilds = 0;
    qsizetype hudFrom = 0;

    void SetUp() override;

    QString source() const { return dir.filePath("talk.mp4"); }
    QString projectFile() const { return StudioSettings::fileFor(source()); }
    // Makes the model with its callbacks installed; HUD messages count from here.
    StudioModel& make(const StudioSettings& settings = {}, double duration = 10,
                      std::shared_ptr<const CursorTrack> track = {});
    // Writes the project with one change applied.
    void edit(const std::function<void(StudioSettings&)>& change);
    // The HUD messages since make() (or the last hudsNow()).
    QStringList hudTitles() const;
    // The last HUD message since make(), waiting up to a few seconds for one.
    std::optional<ShownHud> lastHud();
    // Waits until the engine was asked for `n` transcriptions (clean-ups).
    bool transcriptionsStarted(size_t n);
    bool cleanUpsStarted(size_t n);
    // Handles events for `ms` milliseconds.
    static void pump(int ms);
};

QList<Captions::Word> wordsOf(const QStringList& texts, double from = 1.0);
