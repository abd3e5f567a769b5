#pragma once

#include <QString>
#include <optional>

// The file choosers of the Studio's actions, behind a small interface so the editor model
// runs without dialogs in tests. Both ask modally and give the chosen path, or none when the
// user cancels.
class StudioFileChooser {
public:
    struct Request {
        QString title;    // the dialog's short window title
        QString message;  // what the chooser is for, shown inside it; may be empty
        QString folder;   // where it starts
        QString fileName; // the proposed name (saving only)
        QString filter;   // e.g. "SubRip subtitles (*.srt)"
    };

    virtual ~StudioFileChooser() = default;

    virtual std::optional<QString> saveFile(const Request& request) = 0;
    virtual std::optional<QString> openFile(const Request& request) = 0;
};
