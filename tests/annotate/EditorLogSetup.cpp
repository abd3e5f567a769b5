// Turns the test log on for the annotate tests before anything reads whether it is on, so
// that editor tests can see which HUD messages were shown.
#include "support/TestLogLines.h"

namespace {
const bool logOn = TestLogLines::enable();
} // namespace
