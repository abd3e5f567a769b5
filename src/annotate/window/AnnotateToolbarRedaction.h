#pragma once

#include "intelligence/SensitiveDetector.h"

#include <QSet>
#include <QToolButton>

class AnnotateDocument;

// The toolbar's redaction control: the button covers the sensitive content found in the
// image with pixelate marks, in one undo step; its arrow opens the choice of kinds.
//
// The kinds start from the "redactKinds" setting when the editor opens and are this
// editor's own afterwards: ticking a kind here changes no setting, so that a choice made for
// one image does not quietly change what every new capture is redacted for. "Use as Default"
// writes the current choice to the setting on purpose.
class AnnotateToolbarRedaction : public QToolButton {
    Q_OBJECT
public:
    // Runs search with `detector`; the kinds start from the document's defaults.
    AnnotateToolbarRedaction(AnnotateDocument& doc, SensitiveDetector::Detector detector,
                             QWidget* parent = nullptr);

    static QString kindTitle(SensitiveDetector::Kind kind);

    const QSet<SensitiveDetector::Kind>& kinds() const { return kinds_; }
    void setKindChosen(SensitiveDetector::Kind kind, bool chosen);
    bool isRedacting() const { return redacting_; }
    // The detector of the runs; tests hand in their own.
    void setDetector(SensitiveDetector::Detector detector) { detector_ = std::move(detector); }

    // The button's action. Ignored while a run is in progress.
    void run();
    // Writes the chosen kinds to the "redactKinds" setting.
    void useAsDefault();

Q_SIGNALS:
    // A run ended, with its number of findings (tests wait for it); -1 when it failed or
    // did not start.
    void runFinished(int findings);

private:
    void updateLabel();

    AnnotateDocument& doc_;
    QSet<SensitiveDetector::Kind> kinds_;
    QList<QAction*> toggles_;
    bool redacting_ = false;
    SensitiveDetector::Detector detector_;
};
