#pragma once

#include "background/BackgroundPictures.h"
#include "core/Replies.h"
#include "intelligence/IntelligenceActions.h"
#include "intelligence/SensitiveDetector.h"
#include "ocr/RecognitionResult.h"

#include <QFuture>
#include <QList>
#include <QString>
#include <optional>

class Defaults;

// The URL commands that work on one image file and answer through the command-line bridge:
// "ocr-file", "redact" and "describe-file". Called on the GUI thread; they return at once.
// Reading, recognition, encoding and writing run on workers, and each answers `token`, the
// request of the URL that started it, through `replies` (which must outlive the work). The
// futures finish once the answer is given. The engines, the model client and the defaults
// they are handed must outlive the work too.
namespace URLCommandImages {

// {"status": "ok", "text": …}: the first barcode payload, a line feed, then the text.
QFuture<void> recognizeFile(Replies& replies, const QString& path, RequestToken token,
                            TextEngine& text, const BarcodeReader& codes);
// Writes a copy with every sensitive finding covered and answers its path with a note. The
// kinds are those "redactKinds" in `defaults` names; detection reads with `engines`, and the
// redacting document draws with `pictures`.
QFuture<void> redactFile(Replies& replies, const QString& path,
                         const std::optional<QString>& output, RequestToken token,
                         Defaults& defaults, const BackgroundPictures& pictures,
                         SensitiveDetector::Engines engines);
// Alt text from the on-device model of `tools`, or the model's status text while it is
// unavailable.
QFuture<void> describeFile(Replies& replies, const QString& path, RequestToken token,
                           const IntelligenceActions::Tools& tools);

// The answered text of a recognition: the first payload and a line feed before the text
// when there is a payload, the text alone otherwise.
QString recognizedText(const RecognitionResult& result);
// `output` when given (a leading "~/" naming the home folder); else "<name without extension>
// redacted.png" beside the source.
QString redactedPath(const QString& source, const std::optional<QString>& output);
// "redacted 2 emails, 1 face", or "nothing sensitive found".
QString redactionNote(const QList<SensitiveDetector::Finding>& findings);

// The answer to a file that cannot be read as an image.
inline const QString kUnreadable = QStringLiteral("Can't read image");

} // namespace URLCommandImages
