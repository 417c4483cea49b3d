#pragma once
// Every window of the back office, registered so that the main window's
// commands open it (the sales chart through its module, loaded on first use).
// The program calls it once before its main window; tests that look at all
// the program's windows call it in their set-up.

namespace ledrova {

void registerBackOfficeWindows();

} // namespace ledrova
