#pragma once

#include <QWidget>
#include <memory>

// The all-in-one capture bar with sample values for the interface snapshots: the area
// "1280" × "720", the standard aspect choices, and actions that do nothing. The bar owns
// its model.
namespace AllInOneBarSnapshot {
std::unique_ptr<QWidget> view();
}
