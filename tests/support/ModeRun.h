#pragma once

#include <QStringList>

// The outcome of running the application binary in one of its command-line modes.
struct ModeRun {
    int status = -1;   // the exit status; -1 when the process crashed or did not finish
    QStringList lines; // standard output, one entry per non-empty line

    // Runs the built `vistrel` with `args` and waits for it to end. `environment` adds or
    // replaces variables ("NAME=value") of the test's own environment.
    static ModeRun of(const QStringList& args, int timeoutMs = 120000,
                      const QStringList& environment = {});
};
