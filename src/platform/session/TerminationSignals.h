#pragma once

class QCoreApplication;

// SIGTERM, SIGINT and SIGHUP (the session ending, Ctrl+C in a terminal, the terminal gone)
// end the application the way Quit does, through its event loop, so that what is saved on
// quit (the library index written in the background) reaches the disk. The handler only
// writes a byte to a pipe; the GUI thread reads it and quits. After the first signal the
// default action is back: a second one ends the process at once.
namespace TerminationSignals {

// Installs the handlers for `app`; false when the pipe or a handler could not be set up.
bool quitOn(QCoreApplication* app);

} // namespace TerminationSignals
