#include "app/MainMenu.h"

namespace MainMenu {

void install() {}

} // namespace MainMenu
