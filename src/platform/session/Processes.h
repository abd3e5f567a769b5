#pragma once

#include <QString>
#include <QStringList>

// Starting other programs. Arguments go to the program as they are: no shell parses them.
namespace Processes {

// Starts `program` with `arguments`, detached from this process (it outlives it). False when
// it could not be started.
bool startDetached(const QString& program, const QStringList& arguments = {});

} // namespace Processes
