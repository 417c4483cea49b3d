#pragma once

namespace core {

// Registers the windows the core provides with the window registry, so that
// the main window's commands can open them.
void registerCoreWindows();

} // namespace core
