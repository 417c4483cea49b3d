#pragma once
// Windows built as modules of their own and loaded on their first use: a
// window whose libraries the back office need not load before its login (the
// sales chart alone brings Qt Charts with OpenGL). A module is a shared
// library named <module>.so beside the program (or in the build's program
// folder) whose C function `factory` makes the window; it uses the program's
// own code, which the program exports to it.

class QString;

namespace core {

// Makes the registry open windowClass through the module.
void registerWindowModule(const QString &windowClass, const QString &module, const char *factory);

// Loads every registered module with all its symbols bound at once; false,
// with the reasons, when one cannot be loaded.
bool checkWindowModules(QString *errors);

} // namespace core
