#pragma once

#include "core/ScreenImage.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class CaptureService;
class HeldInput;
class InputGrab;
class QScreen;

// The pixel ruler: freezes every screen (all stills are taken before any ruler window maps),
// covers each with a MeasureView over its still and holds keyboard and pointer. Ctrl+C
// copies the last measurement, Esc or a right click closes every screen's view. When no
// screen can be frozen, or the input cannot be held, it says so and leaves nothing open.
class MeasureTool : public QObject {
public:
    // Where stills, the input grab and the clipboard come from; tests hand in their own.
    struct Environment {
        std::function<QFuture<ScreenImage>(QScreen*)> still;
        std::function<std::unique_ptr<InputGrab>()> grab;
        std::function<void(const QString&)> copyText;
        // Stills from `capture`, which outlives the tool; the display's grab and clipboard.
        static Environment system(const CaptureService& capture);
    };

    explicit MeasureTool(Environment environment, QObject* parent = nullptr);
    ~MeasureTool() override;

    // The ruler's windows, one per frozen screen; empty while the ruler is closed.
    QList<QPointer<QWidget>> windows;
    // "W × H" of the last hover or box; kept when the ruler closes.
    std::optional<QString> lastMeasurement;

    // Freezes the screens and opens the ruler; returns at once. Does nothing while the
    // ruler is open or opening.
    void start();
    // Closes every ruler window and gives keyboard and pointer back.
    void stop();
    bool opening() const { return opening_; }

    // The HUD texts of the ruler.
    static QString helpDetail();

private:
    struct Still;
    void open(const QList<Still>& stills, const std::optional<QString>& firstError);
    void fail(const QString& reason);
    void copy();

    Environment environment_;
    std::unique_ptr<HeldInput> input_;
    bool opening_ = false;
    quint64 run_ = 0;
};
