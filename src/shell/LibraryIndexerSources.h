#pragma once

#include "core/Defaults.h"
#include "history/LibraryIndexer.h"
#include "intelligence/IntelligenceActions.h"

#include <functional>

// The library indexer's readers in the application: files, posters, text recognition and
// the on-device model's titles (while "autoTitles" is on in `defaults`, which must outlive the
// sources).
namespace LibraryIndexerSources {
// Recognition and titles through `tools`, asked for each time they are needed (so that the
// engines are made on first use).
LibraryIndexer::Sources application(const Defaults& defaults,
                                    std::function<IntelligenceActions::Tools()> tools);
// The same with engines and a model client of the sources' own, made on first use.
LibraryIndexer::Sources application(const Defaults& defaults);
} // namespace LibraryIndexerSources
