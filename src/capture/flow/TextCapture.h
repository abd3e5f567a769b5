#pragma once

#include "core/Replies.h"
#include "core/ScreenImage.h"
#include "ocr/RecognitionResult.h"

#include <QObject>
#include <QString>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

class CaptureCoordinator;
class CaptureRun;
class SelectionImage;

// Text capture: the user selects part of the screen and gets its text, or the payload of a
// QR code or barcode in it, on the clipboard. Nothing enters the library and no shutter
// plays; only an existing library item named by its id gains the text.
class TextCapture : public QObject {
    Q_OBJECT
public:
    TextCapture(CaptureCoordinator& coordinator, SelectionImage& selectionImage);

    // The flow of "Capture Text" (`translate` false) and "Capture & Translate Text": an area
    // selection, never stored as the last area; a picked window is read bare, without its
    // window background, whose own pixels would only add noise to the text.
    void textCapture(std::shared_ptr<CaptureRun> run, bool translate);

    // Recognises and copies; `done` runs once the result has been handled (also after a
    // failure), with whether the request of `token` was answered.
    void recognizeAndCopy(const ScreenImage& image, std::optional<QUuid> historyID,
                          RequestToken token, std::function<void(bool answered)> done = {});

    // What is copied and said for a result: the first code's payload, else the text.
    struct Outcome {
        std::optional<QString> copied; // none: the clipboard stays as it was
        QString title, detail, symbol;
        double seconds = 0;
    };
    static Outcome outcome(const RecognitionResult& result);
    // The number of user-perceived characters, and the first `count` of them.
    static qsizetype characterCount(const QString& text);
    static QString firstCharacters(const QString& text, qsizetype count);

private:
    CaptureCoordinator& coordinator_;
    SelectionImage& selectionImage_;
};
