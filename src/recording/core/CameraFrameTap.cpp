/*
 * Two locks split the work: one guards the receiver briefly, the other spans a whole hand-over so
 * that drain() can wait for it. A receiver must not call drain(), which would wait for itself.
 */
#include "recording/core/CameraFrameTap.h"

#include <QMutexLocker>

void CameraFrameTap::setReceiver(Receiver receiver) {
    QMutexLocker lock(&lock_);
    receiver_ = std::move(receiver);
}

void CameraFrameTap::deliver(const CameraFrame& frame) {
    QMutexLocker delivering(&delivering_);
    Receiver receiver;
    {
        QMutexLocker lock(&lock_);
        receiver = receiver_;
    }
    if (receiver)
        receiver(frame);
}

void CameraFrameTap::drain() {
    QMutexLocker delivering(&delivering_);
}
