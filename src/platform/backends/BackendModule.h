#pragma once

#include <QString>

struct BackendTable;

// Loads libvistrel-backends.so once, on the first call into a back end or through
// preloadInBackground(). The module is looked up beside the executable, else by its name (test
// executables link it). A module that cannot be loaded ends the application with a message
// that names the file and the loader's reason: nothing that needs it could work.
namespace BackendModule {

const BackendTable& table();

// Whether the module is loaded (a call that only tidies up needn't load it).
bool isLoaded();

// Starts loading on a pool thread, so that the first capture or recording does not wait for
// the loader.
void preloadInBackground();

// Where the module is looked for beside the executable.
QString pathBeside(const QString& executable);

} // namespace BackendModule
