#pragma once
// A statement text with the values it binds: what every statement builder returns.

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

namespace vorlan::db {

using Params = QList<QPair<QString, QVariant>>;

struct Statement {
    QString sql;
    Params params;
};

} // namespace vorlan::db
