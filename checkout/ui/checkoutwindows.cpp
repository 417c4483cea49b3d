/*
 * Registers each of the eight checkout windows with the window registry under its class name. Each
 * name is paired with a factory lambda that builds a new window with no parent every time it is
 * called.
 */
#include "checkout/ui/checkoutwindows.h"
#include "checkout/ui/qdbj.h"
#include "checkout/ui/qdcx.h"
#include "checkout/ui/qddw.h"
#include "checkout/ui/qkbj.h"
#include "checkout/ui/sgyh.h"
#include "checkout/ui/sygl.h"
#include "checkout/ui/yjzbwjz.h"
#include "checkout/ui/zdbdy.h"
#include "core/ui/windowregistry.h"

namespace checkout {

void registerCheckoutWindows()
{
    core::WindowRegistry &registry = core::WindowRegistry::instance();
    // The string is the key the factory is stored under. The lambda captures nothing, so each call
    // builds an independent window.
    registry.registerWindow(QStringLiteral("TFormsygl"), [] { return new TFormsygl; });
    registry.registerWindow(QStringLiteral("TFormqddw"), [] { return new TFormqddw; });
    registry.registerWindow(QStringLiteral("TFormyjzbwjz"), [] { return new TFormyjzbwjz; });
    registry.registerWindow(QStringLiteral("TFormzdbdy"), [] { return new TFormzdbdy; });
    registry.registerWindow(QStringLiteral("TFormsgyh"), [] { return new TFormsgyh; });
    registry.registerWindow(QStringLiteral("TFormqkbj"), [] { return new TFormqkbj; });
    registry.registerWindow(QStringLiteral("TFormqdbj"), [] { return new TFormqdbj; });
    registry.registerWindow(QStringLiteral("TFormqdcx"), [] { return new TFormqdcx; });
}

} // namespace checkout
