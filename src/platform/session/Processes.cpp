#include "platform/session/Processes.h"

#include <QProcess>

namespace Processes {

bool startDetached(const QString& program, const QStringList& arguments) {
    return QProcess::startDetached(program, arguments);
}

} // namespace Processes
