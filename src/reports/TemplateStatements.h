#pragma once
// The statements of the template window's data set.

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <optional>

namespace vorlan::reports {

// The list statement of the window: the select text, its bound values, and the
// refresh statement of one row. The date and the search text are bound, never
// pasted into the text.
struct TemplateListStatement {
    QString select;
    QString refresh;
    QList<QPair<QString, QVariant>> params;
};
TemplateListStatement BuildTemplateListStatement(const std::optional<QDate>& date, const QString& search);

QString TemplateInsertSql();
QString TemplateUpdateSql();
QString TemplateDeleteSql();

} // namespace vorlan::reports
