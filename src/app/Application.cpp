#include "app/Application.h"

#include "app/Prefs.h"

#include <QApplication>

namespace Application {

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Vistrel");
    QApplication::setQuitOnLastWindowClosed(false);
    Prefs::registerDefaults();
    return app.exec();
}

} // namespace Application
