#pragma once

#include <QWidget>
#include <functional>

class PillSegmented;
class PrimaryButtonStyle;
class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class VideoEditorModel;

// What the bar's buttons do; the window controller fills them in.
struct VideoEditorActions {
    std::function<void()> trim;
    std::function<void()> copy;
    std::function<void()> save;
    std::function<void()> saveAs;
};

// The bar under the video editor's player, 56 points high: Trim, the MP4/GIF choice with
// the options of that format, the info lines, the export progress and the three export
// buttons. It shows the model and writes the user's choices back to it.
class VideoEditorBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 56;

    VideoEditorBar(VideoEditorModel& model, VideoEditorActions actions, QWidget* parent = nullptr);

    QPushButton* trimButton() const { return trim_; }
    PillSegmented* formatPicker() const { return format_; }
    QComboBox* frameRatePicker() const { return fps_; }
    QComboBox* widthPicker() const { return width_; }
    QComboBox* qualityPicker() const { return quality_; }
    QCheckBox* muteToggle() const { return mute_; }
    QLabel* infoLabel() const { return info_; }
    QLabel* trimLabel() const { return trimLine_; }
    QProgressBar* progressBar() const { return progress_; }
    QPushButton* copyButton() const { return copy_; }
    QPushButton* saveAsButton() const { return saveAs_; }
    PrimaryButtonStyle* saveButton() const { return save_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void refresh();

    VideoEditorModel& model_;
    VideoEditorActions actions_;
    QPushButton* trim_;
    PillSegmented* format_;
    QComboBox* fps_;
    QComboBox* width_;
    QComboBox* quality_;
    QCheckBox* mute_;
    QLabel* info_;
    QLabel* trimLine_;
    QProgressBar* progress_;
    QPushButton* copy_;
    QPushButton* saveAs_;
    PrimaryButtonStyle* save_;
};
