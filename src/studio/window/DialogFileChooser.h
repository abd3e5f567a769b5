#pragma once

#include "studio/window/StudioFileChooser.h"

#include <QPointer>

class QWidget;

// The Studio's file choosers as the application's file dialogs, over `parent` when given.
class DialogFileChooser : public StudioFileChooser {
public:
    explicit DialogFileChooser(QWidget* parent = nullptr)
        : parent_(parent) {}

    std::optional<QString> saveFile(const Request& request) override;
    std::optional<QString> openFile(const Request& request) override;

private:
    QPointer<QWidget> parent_;
};
