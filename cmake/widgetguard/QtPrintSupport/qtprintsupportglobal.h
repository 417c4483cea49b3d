// Seen only by logic targets (see cmake/Layering.cmake): every Qt Print
// Support header includes this one first.
#error "A logic target includes a Qt Print Support header. Logic links no PrintSupport: printing belongs in the subsystem's windows library."
