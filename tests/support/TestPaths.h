#pragma once

#include <QString>

// Where the tests find the built program, its test drivers and the test sources. Only
// TestPaths.cpp is compiled with these absolute paths, so that every other test object is
// the same in any checkout and the compiler cache can share it.
namespace TestPaths {
// The built `vistrel` executable.
QString binary();
// The tests/ folder of the sources (fixtures, scripts beside it in ../scripts).
QString sourceDir();
// The folder of the test drivers (driver_<Name>).
QString driverDir();
} // namespace TestPaths
