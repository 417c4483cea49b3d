#pragma once
// The checkout windows, registered with the window registry so that the main
// window's commands open them.

namespace checkout {

void registerCheckoutWindows();

} // namespace checkout
