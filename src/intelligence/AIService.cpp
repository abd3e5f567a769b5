#include "intelligence/AIService.h"

namespace AIService {

bool isAvailable() {
    return false;
}

QFuture<std::optional<QString>> title(const QImage&, const QString&) {
    return QtFuture::makeReadyFuture(std::optional<QString>());
}

} // namespace AIService
