#pragma once

#include "core/Replies.h"
#include "core/ScreenImage.h"
#include "history/CaptureKind.h"

#include <QObject>
#include <QString>
#include <QUuid>
#include <optional>

class CaptureCoordinator;

// What happens to every still screenshot once it exists: the shutter, the library entry and
// its indexing, the answer to the command-line request that asked for it, the memory of the
// last capture, and the after-capture actions the settings ask for (copy, save, then the
// editor, a quick-access card or a message).
//
// A save runs off the GUI thread; the editor, the card or the message follow once it has
// ended, so that they can name the saved file. A save that fails ends in "Could not save"
// with the reason, which no later message of the same delivery replaces.
class CaptureDelivery : public QObject {
    Q_OBJECT
public:
    explicit CaptureDelivery(CaptureCoordinator& coordinator);

    void deliver(const ScreenImage& image, CaptureKind kind, RequestToken token);

private:
    void deliverNow(const ScreenImage& image, CaptureKind kind, RequestToken token);
    void finish(const ScreenImage& image, const QUuid& historyID,
                const std::optional<QString>& savedPath, bool saveFailed);

    CaptureCoordinator& coordinator_;
};
