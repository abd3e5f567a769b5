#pragma once

#include "platform/media/StopCheck.h"
#include "studio/render/StudioComposer.h"

#include <QHash>
#include <QImage>
#include <QString>
#include <deque>
#include <memory>
#include <optional>

class MediaReader;
class PersonSegmenter;
class StudioRenderer;

// The Studio's compositor: draws the edited movie's frame at an output time. The output
// time maps to the recording's time through the edit timeline; the screen and camera
// pictures shown then come from the composition's tracks, decoded by one MediaReader per
// file (upright, premultiplied ARGB32), and the renderer draws the finished frame. The
// composition and the renderer are shared read-only; a frame source itself belongs to one
// thread (the player's, an export's), so each keeps its own decoders and a few recent
// pictures.
class StudioFrameSource {
public:
    // `renderer` may be null for sourceFrames() alone. `segmenter` masks the camera picture
    // when the renderer's project removes the camera's background.
    StudioFrameSource(std::shared_ptr<const StudioComposer::Result> composition,
                      std::shared_ptr<const StudioRenderer> renderer,
                      std::shared_ptr<const PersonSegmenter> segmenter = {});
    ~StudioFrameSource();
    StudioFrameSource(const StudioFrameSource&) = delete;
    StudioFrameSource& operator=(const StudioFrameSource&) = delete;

    struct SourceFrames {
        double sourceTime = 0; // recording seconds, what the renderer draws at
        QImage screen;
        QImage camera; // null without a camera picture at this moment
    };
    // The pictures of an output time, not yet drawn. Throws StudioFrameError code 1 when no
    // screen picture can be had, or when `stop` (asked between decoded frames) ended the
    // decoding early; a missing camera picture is no failure.
    SourceFrames sourceFrames(double outputSeconds, const StopCheck& stop = {});

    // Pictures to draw at once in place of those of `outputSeconds` while they are decoded:
    // the screen picture the decoder starts from (see MediaReader::nearFrame) and the
    // camera's newest. None when the exact pictures are near at hand. sourceFrames() of the
    // same time then goes on from there.
    std::optional<SourceFrames> nearFrames(double outputSeconds);

    // The finished frame, canvas-size. Throws StudioFrameError code 1 as sourceFrames().
    QImage frame(double outputSeconds);

    const StudioComposer::Result& composition() const { return *composition_; }

    // Screen pictures decoded at this share of their own size (at most 1): a preview smaller
    // than the canvas needs no more, and its memory then follows the view, not the
    // recording. Camera pictures keep their size.
    void setScreenScale(double scale);

private:
    struct FileTime {
        QString file;
        double seconds = 0; // on the file's own clock
    };
    // The file and its time that `track` shows at composition time `t`; none when it shows
    // nothing then.
    std::optional<FileTime> locate(const CompositionTrack& track, double t) const;
    // The size `track`'s pictures from `r` are decoded at; empty: their own.
    QSize pictureSize(const CompositionTrack& track, const MediaReader& r) const;
    // The picture of `track` at composition time `t`; null when the track shows none or
    // `stop` ended its decoding.
    QImage picture(const CompositionTrack& track, double t, const StopCheck& stop = {});
    MediaReader* reader(const QString& file);

    struct Cached {
        QString file;
        int64_t micros = 0; // the file time asked, in microseconds
        QImage image;
    };

    std::shared_ptr<const StudioComposer::Result> composition_;
    std::shared_ptr<const StudioRenderer> renderer_;
    std::shared_ptr<const PersonSegmenter> segmenter_;
    QHash<QString, std::shared_ptr<MediaReader>> readers_; // null: the file cannot be read
    std::deque<Cached> cache_;
    double screenScale_ = 1;
};
