/*
 * Builds each display service from the ones before it, so the order of the members matters: the
 * capture service is given plain pointers to the source and the list, either of which may be null,
 * and is destroyed before them.
 */
#include "shell/DisplayServices.h"

#include "platform/capture/ScreenSource.h"
#include "platform/capture/WindowList.h"
#include "platform/capture/X11Connection.h"
#include "platform/overlay/MapExposeFilter.h"

#include <QCoreApplication>

DisplayServices::DisplayServices()
    : connection_(X11Connection::open())
    , source_(connection_ ? ScreenSource::create(*connection_) : nullptr)
    , windows_(connection_ ? WindowList::create(*connection_) : nullptr)
    , capture_(source_.get(), windows_.get())
    , exposeFilter_(std::make_unique<MapExposeFilter>()) {
    // Qt takes no ownership of the filter; it stays with this object.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installNativeEventFilter(exposeFilter_.get());
}

// The filter leaves the application on its own when it goes.
DisplayServices::~DisplayServices() = default;

SelectionOverlayController::Sources DisplayServices::overlaySources() {
    return SelectionOverlayController::Sources::system(capture_, exposeFilter_.get());
}
