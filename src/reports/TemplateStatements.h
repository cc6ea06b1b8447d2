#pragma once
// The statements of the template window's data set.

#include "db/Statement.h"

#include <QDate>
#include <QString>

#include <optional>

namespace vorlan::reports {

// The list statement of the window with its bound values, and the refresh statement of one
// row. The date and the search text are bound, never pasted into the text.
struct TemplateListStatement {
    db::Statement select;
    QString refresh;
};
TemplateListStatement buildTemplateListStatement(const std::optional<QDate>& date, const QString& search);

QString templateInsertSql();
QString templateUpdateSql();
QString templateDeleteSql();

} // namespace vorlan::reports
