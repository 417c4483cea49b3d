#include "corewindows.h"
#include "windowregistry.h"

namespace core {

void registerCoreWindows()
{
    [[maybe_unused]] WindowRegistry &registry = WindowRegistry::instance();
    // About box.
    // Operators and card password dialogs, rights administration.
    // Other parameters, operator log, initialisation, backup and restore.
}

} // namespace core
