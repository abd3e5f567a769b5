// The mouse wheel over a slider, spin box or picker in a scrolling panel: it scrolls the panel
// until the control is clicked, and only then changes the value.
#include "design/controls/WheelGuard.h"
#include "support/WheelTurn.h"

#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

namespace {

struct Kind {
    const char* name;
    std::function<QWidget*()> make;
    std::function<int(QWidget*)> value;
};

// A slider or spin box over 0 to 100, at 50.
template <class Control> QWidget* ranged() {
    auto* control = new Control;
    control->setRange(0, 100);
    control->setValue(50);
    return control;
}
template <class Control> int valueOf(QWidget* w) {
    return static_cast<Control*>(w)->value();
}

const Kind kinds[] = {
    {"slider", ranged<QSlider>, valueOf<QSlider>},
    {"spin box", ranged<QSpinBox>, valueOf<QSpinBox>},
    {"picker",
     [] {
         auto* c = new QComboBox;
         for (int i = 0; i < 10; ++i)
             c->addItem(QString::number(i));
         c->setCurrentIndex(5);
         return c;
     },
     [](QWidget* w) { return static_cast<QComboBox*>(w)->currentIndex(); }},
};

// A panel taller than its scroll area, with the control near the top.
struct Panel {
    QScrollArea area;
    QWidget* control = nullptr;

    explicit Panel(const Kind& kind) {
        auto* column = new QWidget;
        auto* layout = new QVBoxLayout(column);
        control = kind.make();
        layout->addSpacing(40);
        layout->addWidget(control);
        layout->addSpacing(2000);
        WheelGuard::install(column);
        area.setWidget(column);
        area.setWidgetResizable(true);
        area.resize(300, 300);
        area.show();
    }
    QPoint over() const { return control->mapTo(&area, control->rect().center()); }
    int scrolled() const { return area.verticalScrollBar()->value(); }
};

// Clicks the control as the user does: on the part under its centre (a spin box's text
// field). A click on a picker opens its list, whose closing the test platform does not hand
// the focus back from: the picker takes the focus of a click instead.
void click(QWidget* control) {
    if (qobject_cast<QComboBox*>(control)) {
        control->clearFocus();
        control->setFocus(Qt::MouseFocusReason);
        return;
    }
    const QPoint centre = control->rect().center();
    QWidget* part = control->childAt(centre);
    QWidget* target = part ? part : control;
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(control, centre));
}

} // namespace

// Unclicked, even with the focus the window gives its first control as it opens, a control
// leaves the wheel to the panel; clicked, it takes the wheel.
TEST(WheelGuard, AnUnclickedControlScrollsThePanelAndAClickedOneTakesTheWheel) {
    for (const Kind& kind : kinds) {
        Panel panel(kind);
        panel.area.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&panel.area)) << kind.name;
        const int start = kind.value(panel.control);
        WheelTurn::turn(&panel.area, panel.over(), 1);
        EXPECT_EQ(kind.value(panel.control), start) << kind.name;
        EXPECT_GT(panel.scrolled(), 0) << kind.name;

        // Back up, click, and the wheel is the control's.
        panel.area.verticalScrollBar()->setValue(0);
        click(panel.control);
        ASSERT_TRUE(panel.control->hasFocus()) << kind.name;
        const int before = kind.value(panel.control);
        WheelTurn::turn(&panel.area, panel.over(), 1);
        EXPECT_NE(kind.value(panel.control), before) << kind.name;
        EXPECT_EQ(panel.scrolled(), 0) << kind.name;
    }
}

TEST(WheelGuard, OutsideAScrollingPanelTheWheelWorksAsUsual) {
    for (const Kind& kind : kinds) {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        QWidget* control = kind.make();
        layout->addWidget(control);
        WheelGuard::install(&window);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window)) << kind.name;
        const int before = kind.value(control);
        WheelTurn::turn(&window, control->geometry().center(), 1);
        EXPECT_NE(kind.value(control), before) << kind.name;
    }
}
