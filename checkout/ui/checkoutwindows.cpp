#include "checkoutwindows.h"
#include "qddw.h"
#include "sygl.h"
#include "windowregistry.h"

namespace checkout {

void registerCheckoutWindows()
{
    core::WindowRegistry &registry = core::WindowRegistry::instance();
    registry.registerWindow(QStringLiteral("TFormsygl"), [] { return new TFormsygl; });
    registry.registerWindow(QStringLiteral("TFormqddw"), [] { return new TFormqddw; });
}

} // namespace checkout
