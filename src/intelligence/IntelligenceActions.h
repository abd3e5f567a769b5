#pragma once

#include "core/ScreenImage.h"
#include "intelligence/AIService.h"
#include "intelligence/ImageContext.h"

#include <QFuture>
#include <QString>
#include <QUuid>
#include <optional>

class HistoryStore;
class WindowKeeper;

// The user's commands that put the on-device model to work on one screenshot. GUI thread;
// the commands return at once, their work runs off the GUI thread, and each reports through
// the HUD.
namespace IntelligenceActions {

// What the commands work with, as the shell hands it: the model client with the defaults
// that hold the user's choices, and the recognition engines; the commands are made with them.
struct Tools {
    AIService::Model ai;
    TextEngine& text;
    const BarcodeReader& codes;

    // Writes alt text, copies it, and stores it as the summary of the item `historyID` of
    // `library` (when both are given).
    void describe(const ScreenImage& image, std::optional<QUuid> historyID,
                  HistoryStore* library = nullptr) const;
    // Opens an "Ask About Screenshot" window on the picture, kept by `windows`, or says the
    // model is unavailable.
    void ask(const ScreenImage& image, WindowKeeper& windows) const;
    // Recognises the picture's text, translates it into "translateTarget" and copies it.
    void translateText(const ScreenImage& image) const;
    // When "aiSmartFileNames" is on and the model is available: renames the saved capture at
    // `path` after a model title, in its folder. Gives the file's path afterwards (`path`
    // itself when nothing was renamed). Never fails.
    QFuture<QString> smartRename(const QString& path, const ScreenImage& image) const;
};

// The requests, shared with the "describe-file" command and the self-check.
QString altTextInstructions();
QString altTextPrompt(const ImageContext& context);
QString translationInstructions(const QString& languageName);
QString translationPrompt(const QString& text);
// The English name of a language code ("de" → "German"); the code itself when unknown.
QString languageName(const QString& code);

// Moves the file at `path` to "<title>.<ext>" in its folder, or " (2)", " (3)"… when that is
// taken; the file itself counts as taken. A name is claimed by the move itself, so a file
// created meanwhile is never replaced. None when the move fails (the file is gone, the folder
// is read-only).
std::optional<QString> moveToTitle(const QString& path, const QString& title);

} // namespace IntelligenceActions
