#pragma once

#include "annotate/window/AnnotateActions.h"
#include "design/MainMenu.h"
#include "design/MenuResponder.h"

#include <QWidget>
#include <functional>

class AnnotateCanvasView;
class AnnotateDocument;
class AnnotateStatusChips;
class AnnotateToolbar;
class BackgroundInspector;
class QMenuBar;

// The annotation editor's window: the shared menu bar, the toolbar, the canvas with its
// status chips over the lower-left corner, and the background inspector at the right while
// the document shows it. It answers the menu's document commands with the controller's
// commands and asks the controller before it closes.
class AnnotateWindow : public QWidget, public MenuResponder {
    Q_OBJECT
public:
    // `menu` are the application's commands of the menu bar.
    AnnotateWindow(AnnotateDocument& doc, const AnnotateActions& actions,
                   const MainMenu::AppCommands& menu, QWidget* parent = nullptr);
    ~AnnotateWindow() override;

    AnnotateCanvasView& canvas() const { return *canvas_; }
    AnnotateToolbar& toolbar() const { return *toolbar_; }
    AnnotateStatusChips& statusChips() const { return *chips_; }
    // The background inspector at the right; visible while the document shows it.
    BackgroundInspector* sidePanel() const { return sidePanel_; }

    // `shouldClose` may refuse a close; `willClose` runs once the close is certain.
    void setCloseHandlers(std::function<bool()> shouldClose, std::function<void()> willClose);

    bool respond(Command command) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void addRevertItem(QMenuBar* menuBar);
    void updateSidePanel();

    AnnotateDocument& doc_;
    AnnotateActions actions_;
    AnnotateCanvasView* canvas_;
    AnnotateToolbar* toolbar_;
    AnnotateStatusChips* chips_;
    BackgroundInspector* sidePanel_;
    std::function<bool()> shouldClose_;
    std::function<void()> willClose_;
};
