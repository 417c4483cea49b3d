#pragma once
// The dining-table windows, registered with the window registry so that the
// main window's commands open them: the table map, table setup and its grid
// editor, waiters, the reservation form and the reservation query, change
// and merge of tables, and the set meals.

namespace tables {

void registerTableWindows();

} // namespace tables
