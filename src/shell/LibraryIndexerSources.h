#pragma once

#include "core/Defaults.h"
#include "history/LibraryIndexer.h"

// The library indexer's readers in the application: files, posters, text recognition and
// the on-device model's titles (while "autoTitles" is on in `defaults`, which must outlive the
// sources).
namespace LibraryIndexerSources {
LibraryIndexer::Sources application(const Defaults& defaults);
} // namespace LibraryIndexerSources
