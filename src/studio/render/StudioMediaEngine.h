#pragma once

#include "studio/model/CaptionWord.h"

#include <QFuture>
#include <QList>
#include <QString>

// The long media work behind the Studio's caption and voice actions: transcribing a
// recording into timed words and cleaning up its voice. Every call returns at once; the work
// runs off the GUI thread and its future ends with the result or the error to show.
class StudioMediaEngine {
public:
    virtual ~StudioMediaEngine() = default;

    // Whether speech recognition may be used.
    virtual QFuture<bool> authorize() = 0;
    // The recording's words with their source times; empty when nobody speaks.
    virtual QFuture<QList<Captions::Word>> timedWords(const QString& source) = 0;
    // Makes (or finds) the cleaned voice file of every audio track beside the recording.
    virtual QFuture<void> cleanUpVoice(const QString& source) = 0;
};
