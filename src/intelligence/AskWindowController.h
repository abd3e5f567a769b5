#pragma once

#include "core/ScreenImage.h"
#include "intelligence/ImageContext.h"
#include "intelligence/IntelligenceActions.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class AskModel;
class AskView;
class WindowKeeper;

// One "Ask About Screenshot" window: a small chat about one picture, answered by the
// on-device model from the picture's recognised text (and the picture itself where the model
// sees images). Any number may be open; each is kept by the window keeper until its window
// closes, and the controller itself lives until its last request has finished. GUI thread
// only.
class AskWindowController : public QObject {
    Q_OBJECT
public:
    // Opens a window for the picture, kept by `windows`, brings it to the front and starts
    // preparing the picture's context for the model, which it asks through `tools`.
    static AskWindowController* open(WindowKeeper& windows, const ScreenImage& image,
                                     const IntelligenceActions::Tools& tools);

    // The suggested questions, in the order shown.
    static QStringList suggestions();

    ~AskWindowController() override;

    AskModel& model() const { return *model_; }
    AskView& view() const { return *view_; }
    const ScreenImage& image() const { return image_; }
    // The picture's model input, once made.
    const std::optional<ImageContext>& context() const { return context_; }

Q_SIGNALS:
    // A question's answer (or error line) arrived.
    void answered();

private:
    AskWindowController(WindowKeeper& windows, const ScreenImage& image,
                        const IntelligenceActions::Tools& tools);
    QFuture<ImageContext> prepareContext();
    void ask(const QString& text);
    void windowWillClose();
    void taskFinished();

    QPointer<WindowKeeper> windows_;
    ScreenImage image_;
    const IntelligenceActions::Tools tools_;
    std::unique_ptr<AskModel> model_;
    std::unique_ptr<AskView> view_;
    std::optional<ImageContext> context_;
    int running_ = 0; // requests and context tasks still running
    bool closed_ = false;
};
