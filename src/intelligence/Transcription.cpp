#include "intelligence/Transcription.h"

#include "core/StandIn.h"

namespace Transcription {

void transcribeAndSummarize(const HistoryItem& item) {
    StandIn::called(QStringLiteral("Transcription.transcribeAndSummarize(%1)")
                        .arg(item.id.toString(QUuid::WithoutBraces)));
}

} // namespace Transcription
