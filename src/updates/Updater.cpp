#include "updates/Updater.h"

#include <QString>

Updater& Updater::shared() {
    static Updater updater;
    return updater;
}

Updater::Updater() {
    configured_ = !QString(VISTREL_UPDATE_FEED_URL).trimmed().isEmpty() &&
                  !QString(VISTREL_UPDATE_PUBLIC_KEY).trimmed().isEmpty();
}

void Updater::startController() {
    started_ = true;
}
