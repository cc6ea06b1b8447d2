#pragma once
// Export of any data grid to a spreadsheet file.

#include <QString>

#include <functional>

namespace vorlan::widgets {

class DataGrid;

// Writes the grid's visible, field-bound columns and all its rows, as shown, into `path` (.xlsx): the
// header in row 3, data from row 4, the colours and bold marks the grid's cell handlers give. `progress`
// hears the rows written so far and returns false to stop (the file is then not written). Returns an
// error text, empty on success.
QString writeGridXlsx(const DataGrid& grid, const QString& path,
                      const std::function<bool(int done, int total)>& progress = {});

// The export button of every list window: writes the grid into a new file in the user's temporary folder
// (prefix "xlsx", extension ".xlsx") under the grid's busy notice, and opens it with the desktop's
// program for the type; without one, tells the user where the file is. isMemTable is not used.
void DridToExcel(DataGrid* dbGrid, bool isMemTable = false);

} // namespace vorlan::widgets
