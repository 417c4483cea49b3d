/*
 * Registers a factory for each dining-table window with core::WindowRegistry, keyed by class name;
 * the table map is keyed by core::TableMapClass. It also gives the table map the function that
 * opens the order entry. The registry can create these windows by name only after
 * registerTableWindows() has run.
 */
#include "tables/ui/tablewindows.h"
#include "core/commandtable.h"
#include "tables/ui/ftgl.h"
#include "tables/ui/ftsz.h"
#include "tables/ui/ftszr.h"
#include "tables/ui/ftyd.h"
#include "tables/ui/ftydcx.h"
#include "tables/ui/fwydj.h"
#include "tables/ui/hbzh.h"
#include "tables/ui/hct.h"
#include "tables/ui/tcsz.h"
#include "core/ui/windowregistry.h"
#include "tables/ui/xhjz.h"

namespace tables {

void registerTableWindows()
{
    core::WindowRegistry &registry = core::WindowRegistry::instance();
    // Each lambda creates a new window when the registry calls it; no window is built during
    // registration.
    registry.registerWindow(core::TableMapClass, [] { return new TFormftgl; });
    registry.registerWindow(QStringLiteral("TFormftszr"), [] { return new TFormftszr; });
    registry.registerWindow(QStringLiteral("TFormftsz"), [] { return new TFormftsz; });
    registry.registerWindow(QStringLiteral("TFormfwydj"), [] { return new TFormfwydj; });
    registry.registerWindow(QStringLiteral("TFormftyd"), [] { return new TFormftyd; });
    registry.registerWindow(QStringLiteral("TFormftydcx"), [] { return new TFormftydcx; });
    registry.registerWindow(QStringLiteral("TFormhct"), [] { return new TFormhct; });
    registry.registerWindow(QStringLiteral("TFormhbzh"), [] { return new TFormhbzh; });
    registry.registerWindow(QStringLiteral("TFormtcsz"), [] { return new TFormtcsz; });
    // The table map reaches the order entry through this function pointer, which is set here.
    TFormftgl::setOrderEntryOpener(&TFormxhjz::open);
}

} // namespace tables
