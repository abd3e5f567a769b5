#pragma once

#include <QComboBox>
#include <QLabel>
#include <QWidget>

class QVBoxLayout;

// One section of a settings page: a header above a rounded panel of rows separated by
// hairlines, and an optional footer below the panel.
class SettingsSection : public QWidget {
public:
    explicit SettingsSection(const QString& header, QWidget* parent = nullptr);

    // A row that `content` fills. The sliders, spin boxes and pickers of a row take the
    // mouse wheel only once clicked (WheelGuard): until then the wheel scrolls the page.
    QWidget* addRow(QWidget* content);
    // A row with the label on the left and the control on the right.
    QWidget* addRow(const QString& label, QWidget* control);
    // Help text under the rows of the panel (caption font, secondary colour).
    QLabel* addHelp(const QString& text);
    // A line below the panel (outside it).
    void setFooter(QWidget* footer);

    QWidget* panel() const { return panel_; }

private:
    QWidget* panel_;
    QVBoxLayout* rows_;
    QVBoxLayout* outer_;
};

// A settings page: its sections one above the other, in a column that scrolls with the
// window's content.
class SettingsForm : public QWidget {
public:
    explicit SettingsForm(QWidget* parent = nullptr);
    SettingsSection* addSection(const QString& header);
    // Call after the last section: keeps the sections at the top.
    void finish();

private:
    QVBoxLayout* layout_;
};

// The form's controls.
namespace SettingsControls {
// A row label: 13-point text in the primary colour.
QLabel* label(const QString& text, QWidget* parent = nullptr);
// Help text: caption font, secondary colour, wrapped.
QLabel* help(const QString& text, QWidget* parent = nullptr);
// A value shown on the right of a row, in the secondary colour.
QLabel* value(const QString& text, QWidget* parent = nullptr);
} // namespace SettingsControls

// A pop-up picker that leaves the mouse wheel to the page until it is clicked, so scrolling
// the settings never changes a choice by accident.
class SettingsPicker : public QComboBox {
public:
    explicit SettingsPicker(QWidget* parent = nullptr);
};
