#pragma once

// The process entry: offers the command line to each self-check and asset mode in order,
// otherwise starts the tray application.
namespace Application {
int main(int argc, char** argv);
}
