#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

class TranscriptView;

// One Transcript window: a recording's transcript and, when the model made one, its
// summary. Every run opens a window of its own; each lives in openControllers() until it
// closes. GUI thread only.
class TranscriptWindowController : public QObject {
    Q_OBJECT
public:
    // Opens a 520 × 560 window titled "Transcript", centred on the screen under the pointer,
    // and brings it to the front.
    static TranscriptWindowController* open(const QString& transcript,
                                            const std::optional<QString>& summary);
    static const QList<TranscriptWindowController*>& openControllers();

    ~TranscriptWindowController() override;

    TranscriptView& view() const { return *view_; }

private:
    TranscriptWindowController(const QString& transcript, const std::optional<QString>& summary);
    void windowWillClose();

    std::unique_ptr<TranscriptView> view_;
    bool closed_ = false;
};
