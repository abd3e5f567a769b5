/*
 * Resolves at once to an empty list, whatever the arguments, and touches no file.
 */
#include "recording/RecordingRecovery.h"

namespace RecordingRecovery {

QFuture<QStringList> run(const std::optional<QString>& folder, bool addToLibrary) {
    (void)folder;
    (void)addToLibrary;
    return QtFuture::makeReadyFuture(QStringList());
}

} // namespace RecordingRecovery
