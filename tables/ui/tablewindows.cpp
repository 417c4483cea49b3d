#include "tablewindows.h"
#include "commandtable.h"
#include "ftgl.h"
#include "ftsz.h"
#include "ftszr.h"
#include "ftyd.h"
#include "ftydcx.h"
#include "fwydj.h"
#include "hbzh.h"
#include "hct.h"
#include "tcsz.h"
#include "windowregistry.h"
#include "xhjz.h"

namespace tables {

void registerTableWindows()
{
    core::WindowRegistry &registry = core::WindowRegistry::instance();
    registry.registerWindow(core::TableMapClass, [] { return new TFormftgl; });
    registry.registerWindow(QStringLiteral("TFormftszr"), [] { return new TFormftszr; });
    registry.registerWindow(QStringLiteral("TFormftsz"), [] { return new TFormftsz; });
    registry.registerWindow(QStringLiteral("TFormfwydj"), [] { return new TFormfwydj; });
    registry.registerWindow(QStringLiteral("TFormftyd"), [] { return new TFormftyd; });
    registry.registerWindow(QStringLiteral("TFormftydcx"), [] { return new TFormftydcx; });
    registry.registerWindow(QStringLiteral("TFormhct"), [] { return new TFormhct; });
    registry.registerWindow(QStringLiteral("TFormhbzh"), [] { return new TFormhbzh; });
    registry.registerWindow(QStringLiteral("TFormtcsz"), [] { return new TFormtcsz; });
    TFormftgl::setOrderEntryOpener(&TFormxhjz::open);
}

} // namespace tables
