#include "recording/RecPrefs.h"

namespace RecPrefs {

void registerDefaults() {}

} // namespace RecPrefs
