#include "studio/window/StudioSnapshot.h"

#include "background/BackgroundCaches.h"
#include "core/Defaults.h"
#include "design/DS.h"
#include "design/WindowKeeper.h"
#include "studio/model/CameraSpan.h"
#include "studio/model/CaptionCue.h"
#include "studio/model/ClipEdit.h"
#include "studio/model/EffectSpan.h"
#include "studio/model/StudioSpans.h"
#include "studio/model/ZoomSegment.h"
#include "studio/render/StudioRenderer.h"
#include "studio/window/IdleStudioServices.h"
#include "studio/window/StudioInspector.h"
#include "studio/window/StudioModel.h"
#include "studio/window/StudioPlayer.h"
#include "studio/window/StudioPlayerView.h"
#include "studio/window/StudioRootView.h"
#include "studio/window/StudioWindowController.h"

#include <QFile>
#include <QPainter>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace StudioSnapshot {

namespace {

constexpr QSize kEditorSize(1280, 820);

StudioActions idleActions() {
    const auto nothing = [] {};
    return StudioActions{nothing, nothing, nothing, nothing, nothing};
}

// One scene: the sample model with what it needs, and the views over it. The views go
// before the model they show.
class Scene : public QWidget {
public:
    explicit Scene(bool selectSpeed) {
        setObjectName(QStringLiteral("studioSnapshot"));
        setAttribute(Qt::WA_DontShowOnScreen);
        // The model sees a camera because this empty file stands beside the source.
        const QString source = folder_.filePath(QStringLiteral("studio-snapshot.mp4"));
        QFile placeholder(StudioWindowController::cameraFileFor(source));
        if (placeholder.open(QIODevice::WriteOnly))
            placeholder.close();

        StudioModel::Recording recording;
        recording.source = source;
        recording.duration = kDuration;
        recording.sourceSize = QSizeF(1920, 1080);
        recording.fps = 30;
        recording.track = sampleTrack();
        recording.hasCamera = QFile::exists(StudioWindowController::cameraFileFor(source));
        model_ = std::make_unique<StudioModel>(recording, sampleProject(), media_, chooser_,
                                               *defaults_, caches_.pictures, windows_);
        model_->setSavesProject(false);

        const double playhead = selectSpeed ? 16 : 6;
        model_->setCurrentTime(playhead);
        model_->setOutputTime(model_->timeline().outputClamped(playhead));
        const StudioSettings& s = model_->settings();
        model_->setSelection(
            selectSpeed
                ? StudioModel::Selection{StudioModel::Selection::Kind::clip, s.clipEdits().at(1).id}
                : StudioModel::Selection{StudioModel::Selection::Kind::effect,
                                         s.effects().at(0).id});
        try {
            model_->setPreviewRenderer(model_->makePreviewRenderer().result());
        } catch (...) {
            // The scene is drawn without a player: a preview renderer it cannot make is
            // left out.
        }
        player_ = std::make_unique<StudioPlayer>(false);
    }

    ~Scene() override {
        // The views hold the model by reference: they go first.
        qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    }

    StudioModel& model() const { return *model_; }
    StudioPlayer& player() const { return *player_; }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), DS::Graphite::g800); }

private:
    QTemporaryDir folder_{QDir::tempPath() + QStringLiteral("/vistrel-snapshot-XXXXXX")};
    IdleMediaEngine media_;
    IdleFileChooser chooser_;
    // The sample keeps its look and pictures to itself: nothing the user saved shows in it
    // and nothing done in it is stored.
    std::unique_ptr<Defaults> defaults_ = Defaults::inMemory();
    BackgroundCaches caches_{nullptr}; // the sample draws no desktop picture
    WindowKeeper windows_;             // the sample's model alone, found by nothing else
    std::unique_ptr<StudioModel> model_;
    std::unique_ptr<StudioPlayer> player_;
};

} // namespace

StudioSettings sampleProject() {
    using namespace StudioSpans;
    using Kind = EffectSpan::Kind;
    StudioSettings s;
    s.setSegments({zoom(3, 7.5, 2), zoom(21, 26, 1.8), zoom(31, 35, 2.2, true)});
    s.setTrimStart(1.2);
    s.setTrimEnd(38);
    s.setClipEdits({clip(9, 12, ClipEdit::Kind::cut, 2), clip(14, 20, ClipEdit::Kind::speed, 4)});
    s.setEffects({effect(4, 10, Kind::pixelate, QRectF(0.08, 0.12, 0.3, 0.12)),
                  effect(22, 28, Kind::highlight, QRectF(0.3, 0.35, 0.4, 0.3)),
                  effect(30, 33, Kind::hideCursor, QRectF(0.3, 0.35, 0.4, 0.3))});
    QList<CaptionCue> cues;
    for (int k = 1; k <= 12; ++k) {
        CaptionCue cue;
        cue.start = 3 * (k - 1) + 0.4;
        cue.end = 3 * (k - 1) + 2.6;
        cue.text = QStringLiteral("Caption %1").arg(k);
        cues.append(cue);
    }
    s.setCaptions(cues);
    s.setTranscript({Captions::Word{QStringLiteral("Hello"), 1.0, 1.4}});
    s.setMusicPath(QStringLiteral("/Music/Upbeat Loop.m4a"));
    s.setHideIdleCursor(true);
    s.setCameraSpans({camera(14, 19, CameraLayout::side), camera(29, 34, CameraLayout::camera)});
    return s;
}

std::shared_ptr<const CursorTrack> sampleTrack() {
    auto track = std::make_shared<CursorTrack>();
    track->region = QRectF(0, 0, 1920, 1080);
    track->samples = {{0, 0.5, 0.5}, {40, 0.6, 0.4}};
    for (const double at : {4.0, 5.5, 22.4, 24.0, 31.0})
        track->clicks.append({at, 0.5, 0.5});
    track->cursorHidden = true;
    return track;
}

std::unique_ptr<QWidget> view(bool selectSpeed) {
    auto scene = std::make_unique<Scene>(selectSpeed);
    auto* layout = new QVBoxLayout(scene.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* player = new StudioPlayerView(scene->player());
    layout->addWidget(new StudioRootView(scene->model(), idleActions(), player, scene.get()));
    scene->setFixedSize(kEditorSize);
    return scene;
}

std::unique_ptr<QWidget> inspector(bool selectSpeed) {
    auto scene = std::make_unique<Scene>(selectSpeed);
    auto* layout = new QVBoxLayout(scene.get());
    layout->setContentsMargins(0, 0, 0, 0);
    // The inspector's list of sections alone, out of its scrolling frame and away from its
    // footer; the rest of the inspector stays hidden.
    auto* column = new StudioInspector(scene->model(), idleActions(), scene.get());
    column->hide();
    QWidget* sections = column->scrollArea()->takeWidget();
    sections->setParent(scene.get());
    layout->addWidget(sections);
    scene->setFixedWidth(StudioRootView::kInspectorWidth);
    return scene;
}

StudioModel* modelOf(const QWidget* scene) {
    const auto* s = dynamic_cast<const Scene*>(scene);
    return s ? &s->model() : nullptr;
}

} // namespace StudioSnapshot
