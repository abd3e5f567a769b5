#pragma once

#include "capture/core/SelectionResult.h"
#include "design/GlassPanel.h"

#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <optional>

class AllInOneModel;
class QAbstractButton;
class QLineEdit;
class QMenu;

// One row on the glass: the five captures that can follow an area, window picking and the
// whole screen, the area's size as two fields, the aspect lock, and cancel. It only calls
// its closures; the capture bar wires them to the overlay.
class AllInOneBarView : public GlassPanel {
public:
    using Aspects = QList<QPair<QString, std::optional<double>>>;
    struct Actions {
        std::function<void(AllInOneAction)> perform;
        std::function<void()> window;
        std::function<void()> fullscreen;
        std::function<void()> cancel;
        std::function<void(double, double)> applySize;
        std::function<void(std::optional<double>)> setAspect;
    };

    // "Free", "1:1", "4:3", "3:2", "16:9", "9:16".
    static const Aspects& standardAspects();
    // The name of the first choice with that aspect; "Free" when none has it.
    static QString aspectName(const Aspects& aspects, std::optional<double> aspect);

    AllInOneBarView(AllInOneModel* model, Actions actions, Aspects aspects,
                    QWidget* parent = nullptr);

    QLineEdit* widthField() const { return widthField_; }
    QLineEdit* heightField() const { return heightField_; }
    QMenu* aspectMenu() const { return aspectMenu_; }
    // The button that performs `action`.
    QAbstractButton* actionButton(AllInOneAction action) const;
    // Chooses an aspect as the menu does.
    void chooseAspect(std::optional<double> aspect);
    // Return in a size field: both texts become the area's size when both are numbers.
    void submitSize();

private:
    void buildAspectMenu();
    void markAspect();

    AllInOneModel* model_;
    Actions actions_;
    Aspects aspects_;
    QLineEdit* widthField_ = nullptr;
    QLineEdit* heightField_ = nullptr;
    QMenu* aspectMenu_ = nullptr;
    QList<QPair<AllInOneAction, QAbstractButton*>> actionButtons_;
};
