#pragma once

#include "studio/render/StudioMediaEngine.h"
#include "studio/window/StudioFileChooser.h"

#include <QFuture>
#include <optional>

// Studio model services for models nobody acts on (the snapshot scene, benches): no
// transcription (speech recognition is not allowed), a voice clean-up that is done at once,
// and file panels that are always cancelled.
class IdleMediaEngine : public StudioMediaEngine {
public:
    QFuture<bool> authorize() override { return QtFuture::makeReadyFuture(false); }
    QFuture<QList<Captions::Word>> timedWords(const QString&) override {
        return QtFuture::makeReadyFuture(QList<Captions::Word>());
    }
    QFuture<void> cleanUpVoice(const QString&) override { return QtFuture::makeReadyFuture(); }
};

class IdleFileChooser : public StudioFileChooser {
public:
    std::optional<QString> saveFile(const Request&) override { return std::nullopt; }
    std::optional<QString> openFile(const Request&) override { return std::nullopt; }
};
