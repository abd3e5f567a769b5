#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

// What the scrolling-capture panel shows and what its buttons do; the controller writes
// every field but `horizontal` (the direction picker's), the panel only reads and calls.
// Every change emits `changed`.
class ScrollCaptureModel : public QObject {
    Q_OBJECT
public:
    enum class Phase { ready, capturing, autoScrolling, finishing };

    static QString readyStatus() {
        return QStringLiteral("Choose a direction, then press Start and scroll slowly.");
    }

    Phase phase() const { return phase_; }
    bool horizontal() const { return horizontal_; }
    QString lengthText() const { return lengthText_; }
    QString status() const { return status_; }
    std::optional<QString> warning() const { return warning_; }
    QImage preview() const { return preview_; }

    void setPhase(Phase phase);
    void setHorizontal(bool horizontal);
    void setLengthText(const QString& text);
    void setStatus(const QString& text);
    void setWarning(const std::optional<QString>& text);
    void setPreview(const QImage& preview);

    // Start, Auto (and the play/pause button), Done and Cancel; unset ones do nothing.
    std::function<void()> onStart, onAuto, onDone, onCancel;
    // Any other key typed into the panel (the capture switches auto-scrolling off).
    std::function<void()> onOtherKey;

    static void call(const std::function<void()>& action) {
        if (action)
            action();
    }

Q_SIGNALS:
    void changed();

private:
    Phase phase_ = Phase::ready;
    bool horizontal_ = false;
    QString lengthText_;
    QString status_ = readyStatus();
    std::optional<QString> warning_;
    QImage preview_;
};
