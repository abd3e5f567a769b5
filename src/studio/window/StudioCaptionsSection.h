#pragma once

#include <QPointer>
#include <QWidget>

class AccentSwitchStyle;
class ProgressSpinner;
class PillSegmented;
class QLabel;
class QMessageBox;
class SecondaryButtonStyle;
class StudioModel;
class StudioPopover;
class StudioSettings;

// The content of the inspector's "Captions" section; the inspector adds the title.
// Without cues: "Generate Captions" (a spinner and "Transcribing…" while a transcription
// runs) and a note that nothing leaves the computer. With cues: "Show captions", the style,
// size and position pickers, "Edit Text…" (the caption editor), transcribe again, save
// subtitles, and "Save .srt with each export". Both end with the transcript button, which
// opens the edit-by-transcript editor, transcribing first when there is no transcript yet.
// Its controls are bound to the open project (InspectorRows) and update in place; the two
// editors are popovers at their buttons.
class StudioCaptionsSection : public QWidget {
    Q_OBJECT
public:
    explicit StudioCaptionsSection(StudioModel& model, QWidget* parent = nullptr);

    // Whether the project's cues differ from those its last transcription made (the
    // transcript grouped again), ignoring ids: then transcribing again would lose edits.
    static bool cuesEdited(const StudioSettings& settings);

    // The layout with cues is shown.
    bool showsCues() const;

    SecondaryButtonStyle* generateButton() const { return generate_; }
    ProgressSpinner* generateSpinner() const { return generateSpinner_; }
    QLabel* privacyNote() const { return note_; }
    AccentSwitchStyle* showCaptionsSwitch() const { return burn_; }
    PillSegmented* stylePicker() const { return style_; }
    PillSegmented* sizePicker() const { return size_; }
    PillSegmented* positionPicker() const { return position_; }
    SecondaryButtonStyle* editTextButton() const { return editText_; }
    SecondaryButtonStyle* againButton() const { return again_; }
    SecondaryButtonStyle* saveButton() const { return save_; }
    AccentSwitchStyle* saveWithExportSwitch() const { return saveWithExport_; }
    SecondaryButtonStyle* transcriptButton() const { return transcript_; }

    // The open caption editor and transcript editor popovers, or null.
    StudioPopover* captionEditor() const;
    StudioPopover* transcriptEditor() const;
    // The question before edited cues are replaced, while it is asked.
    QMessageBox* againPrompt() const;

    // The buttons' actions.
    void generate();
    void editText();
    void transcribeAgain();
    void editByTranscript();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildWithoutCues();
    QWidget* buildWithCues();
    void showProject();
    void showBusy();
    void openTranscriptEditor();

    StudioModel& model_;
    QWidget* withoutCues_ = nullptr;
    QWidget* withCues_ = nullptr;
    SecondaryButtonStyle* generate_ = nullptr;
    ProgressSpinner* generateSpinner_ = nullptr;
    QLabel* note_ = nullptr;
    AccentSwitchStyle* burn_ = nullptr;
    PillSegmented* style_ = nullptr;
    PillSegmented* size_ = nullptr;
    PillSegmented* position_ = nullptr;
    SecondaryButtonStyle* editText_ = nullptr;
    SecondaryButtonStyle* again_ = nullptr;
    SecondaryButtonStyle* save_ = nullptr;
    AccentSwitchStyle* saveWithExport_ = nullptr;
    SecondaryButtonStyle* transcript_ = nullptr;
    QPointer<StudioPopover> captionEditor_;
    QPointer<StudioPopover> transcriptEditor_;
    QPointer<QMessageBox> againPrompt_;
};
