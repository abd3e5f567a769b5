#pragma once

#include "background/BackgroundPictures.h"
#include "core/ScreenImage.h"
#include "intelligence/SensitiveDetector.h"

#include <QFuture>
#include <QString>

class Defaults;

// Redaction of a whole image without an editor: a window-less document covers every
// sensitive finding of the enabled kinds ("redactKinds") with a pixelate mark and is
// flattened. Used by the capture pipeline and the quick-access cards.
namespace ImageRedaction {

struct Result {
    ScreenImage image; // the redacted image; the input itself when nothing was found
    QString summary;   // what was found ("2 email, 1 phone"); empty when nothing
    int findings = 0;
};

// Runs detection off the GUI thread; the result arrives on the GUI thread. Fails (the
// future holds the exception) when detection cannot run. The document works on `defaults`
// and `pictures`; detection reads with `engines`. GUI thread only.
QFuture<Result> redactWith(const ScreenImage& image, Defaults& defaults,
                           const BackgroundPictures& pictures, SensitiveDetector::Engines engines);

} // namespace ImageRedaction
