#pragma once

#include "history/LibraryIndexer.h"

// The library indexer's readers in the application: files, posters, text recognition and
// the on-device model's titles.
namespace LibraryIndexerSources {
LibraryIndexer::Sources application();
} // namespace LibraryIndexerSources
