#include "library/HistoryWindowController.h"

#include "app/StandIn.h"

namespace HistoryWindowController {

void show() {
    StandIn::called("HistoryWindowController.show");
}

} // namespace HistoryWindowController
