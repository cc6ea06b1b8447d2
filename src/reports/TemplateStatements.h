#pragma once
// The statements of the template window's data set.

#include "db/TableStatements.h"

#include <QDate>
#include <QString>

#include <optional>

namespace vorlan::reports {

// The window's list with its bound values, and the statements of one row (each posted row read back).
// The date and the search text are bound, never pasted into the text.
db::TableStatements buildTemplateListStatement(const std::optional<QDate>& date, const QString& search);

} // namespace vorlan::reports
