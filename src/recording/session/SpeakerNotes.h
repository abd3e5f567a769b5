#pragma once

#include <QObject>
#include <QRectF>
#include <QString>

class Defaults;
class QPlainTextEdit;
class QScreen;
class QWidget;

// A small floating text panel beside the recorded area to read talking points from while
// recording. Its text is saved on every change ("speakerNotesText") and comes back next
// time; "speakerNotesFontSize" sets its size (18 points when missing, 0 or negative). It is
// one of our windows, which recordings leave out of the picture even where it lies over
// the area. It is focused only when clicked, so typing elsewhere goes on undisturbed.
class SpeakerNotes : public QObject {
public:
    static constexpr double kWidth = 340;

    // Reads and keeps its text and size in `defaults`.
    explicit SpeakerNotes(Defaults& defaults, QObject* parent = nullptr);
    ~SpeakerNotes() override;

    // Builds the panel on first use; when it is not visible, places it beside `region`
    // (global points) on `screen` (none: the primary screen); then brings it to the front.
    void show(const QRectF& region, QScreen* screen);
    // Orders the panel out (it is built once and kept).
    void hide();

    // The panel and its text; null before the first show().
    QWidget* panel() const { return panel_; }
    QPlainTextEdit* textView() const { return text_; }

    // The text before the user wrote any.
    static QString defaultText();
    // Where the panel goes for `region` on a screen whose free part is `visible`: 340 points
    // wide, 60 % of the free height but at most 460; 14 points left of the region and
    // level with its top when 360 points are free there, else right of it likewise, else
    // 20 points inside the free part's top-right corner; kept 10 points inside the free
    // part's bottom, then top.
    static QRectF placement(const QRectF& region, const QRectF& visible);
    // "speakerNotesFontSize", or 18 when missing or not positive.
    static double fontSize(const Defaults& defaults);

private:
    void build();

    Defaults& defaults_;
    QWidget* panel_ = nullptr;
    QPlainTextEdit* text_ = nullptr;
};
