#pragma once

#include "capture/flow/CaptureEnvironment.h"
#include "capture/flow/SelectionImage.h"
#include "core/ScreenImage.h"
#include "history/CaptureKind.h"

#include <QFuture>
#include <QObject>
#include <memory>

class CaptureCoordinator;
class CaptureRun;

// The flows of the screenshot actions. Each ends its CaptureRun once it has handed a capture
// to delivery, been cancelled, handed over to another tool or failed; failures go to the
// coordinator's failure rule.
class CaptureModes : public QObject {
    Q_OBJECT
public:
    explicit CaptureModes(CaptureCoordinator& coordinator, SelectionImage& selectionImage);

    // The overlay as each flow configures it: area or window mode, frozen per the setting,
    // the hint and the capture bar only for all-in-one; the overlay reads `defaults`.
    static SelectionOverlayController::Configuration
    overlayConfiguration(const Defaults& defaults, SelectionMode mode, bool allInOne);

    void fullscreen(std::shared_ptr<CaptureRun> run);
    void previousArea(std::shared_ptr<CaptureRun> run);
    // Area capture (mode area, kind area) and window capture (mode window, kind window).
    void interactiveCapture(std::shared_ptr<CaptureRun> run, SelectionMode mode, CaptureKind kind);
    void timedCapture(std::shared_ptr<CaptureRun> run);
    void allInOneFlow(std::shared_ptr<CaptureRun> run);

private:
    // Delivers the future's image with `kind`, or reports its failure; then ends the run.
    void deliverWhenReady(QFuture<ScreenImage> capture, CaptureKind kind,
                          std::shared_ptr<CaptureRun> run);
    // The same for an image made from a selection (none: cancelled, nothing to say).
    void deliverSelection(QFuture<SelectionImage::Result> image, std::shared_ptr<CaptureRun> run,
                          std::optional<CaptureKind> kindOverride = std::nullopt);
    void countdownThenCapture(std::shared_ptr<CaptureRun> run, const SelectionResult& selection);
    void allInOneAction(std::shared_ptr<CaptureRun> run, const CaptureEnvironment::Selection& s);
    // The user defaults of the coordinator's environment.
    Defaults& settings() const;

    CaptureCoordinator& coordinator_;
    SelectionImage& selectionImage_;
};
