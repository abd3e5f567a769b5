/*
 * Hands the process to Application::main and returns its result as exit status.
 */
#include "shell/Application.h"

int main(int argc, char** argv) {
    return Application::main(argc, argv);
}
