#include "checkoutwindows.h"
#include "windowregistry.h"

namespace checkout {

void registerCheckoutWindows()
{
    // The cashier's desk, the checkout dialog and the sign-bill units follow.
}

} // namespace checkout
