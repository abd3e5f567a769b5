#pragma once

// The Studio model's services for benches that time editing, drawing or copying: no
// transcription, voice clean-up or file panel.

#include "studio/StudioFileChooser.h"
#include "studio/StudioMediaEngine.h"

#include <QFuture>
#include <optional>

class NoMedia : public StudioMediaEngine {
public:
    QFuture<bool> authorize() override { return QtFuture::makeReadyFuture(false); }
    QFuture<QList<Captions::Word>> timedWords(const QString&) override {
        return QtFuture::makeReadyFuture(QList<Captions::Word>());
    }
    QFuture<void> cleanUpVoice(const QString&) override { return QtFuture::makeReadyFuture(); }
};

class NoChooser : public StudioFileChooser {
public:
    std::optional<QString> saveFile(const Request&) override { return std::nullopt; }
    std::optional<QString> openFile(const Request&) override { return std::nullopt; }
};
