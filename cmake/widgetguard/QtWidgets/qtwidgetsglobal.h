// Seen only by logic targets (see cmake/Layering.cmake): every Qt Widgets
// header includes this one first, so a widget reached from a logic library
// stops the build here instead of compiling through Qt's base include folder.
#error "A logic target includes a Qt Widgets header. Logic links no Widgets: move the widget code to the subsystem's windows library."
