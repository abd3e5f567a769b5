#pragma once

#include "core/ScreenImage.h"

#include <QStringList>
#include <optional>

class Defaults;

// The intelligence self-check mode ("--intel-test <folder>"): matches sensitive text on the
// lines of a demo account page, renders and redacts the page ("page.png",
// "page-redacted.png"), reports the model's state and, when a model is available, asks it
// for a title, alt text, an answer and a translation. The redaction kinds and the model server
// are those `defaults` name; the engines and the model client are the run's own.
namespace IntelSelfTest {
std::optional<int> runIfRequested(const QStringList& args, Defaults& defaults);

// The eight lines of the demo page, in order. The sample secrets are put together here at
// run time, so the source holds none in one piece.
QStringList demoLines();
// The demo page: 1800 × 840 pixels at scale 2, the lines drawn dark on white.
ScreenImage page();
} // namespace IntelSelfTest
