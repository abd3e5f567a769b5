#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>

class TranscriptView;
class WindowKeeper;

// One Transcript window: a recording's transcript and, when the model made one, its
// summary. Every run opens a window of its own; each is kept by the window keeper until it
// closes. GUI thread only.
class TranscriptWindowController : public QObject {
    Q_OBJECT
public:
    // Opens a 520 × 560 window titled "Transcript", kept by `windows`, centred on the screen
    // under the pointer, and brings it to the front.
    static TranscriptWindowController* open(WindowKeeper& windows, const QString& transcript,
                                            const std::optional<QString>& summary);

    ~TranscriptWindowController() override;

    TranscriptView& view() const { return *view_; }

private:
    TranscriptWindowController(WindowKeeper& windows, const QString& transcript,
                               const std::optional<QString>& summary);
    void windowWillClose();

    QPointer<WindowKeeper> windows_;
    std::unique_ptr<TranscriptView> view_;
    bool closed_ = false;
};
