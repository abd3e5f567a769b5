#pragma once

#include "history/HistoryItem.h"

// Speech transcription of recordings.
// TODO(intelligence): transcription replaces this stand-in, which only records the call.
namespace Transcription {
// Transcribes the item's recording, stores the transcript and a summary on the item and
// shows the transcript window.
void transcribeAndSummarize(const HistoryItem& item);
} // namespace Transcription
