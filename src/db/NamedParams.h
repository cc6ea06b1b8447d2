#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>

namespace vorlan::db {

// A statement text with its named parameters (":NAME") turned into what the server takes.
// Plain statements: every ":NAME" becomes "?" and `order` lists the name of each "?".
// EXECUTE BLOCK: ":NAME" inside the body refers to the block's own inputs, so the body is kept
// and the names that are not declared inside the block become block inputs; `withBlockInputs`
// writes their declarations (typed from the bound values) after "execute block".
// A colon inside a string literal, a quoted identifier or a comment is not a parameter.
// Names are compared in upper case.
struct ParsedSql {
    QString text;
    QStringList order;
    bool executeBlock = false;
    int blockHeaderPos = -1; // where the input declarations go (just after "execute block")

    QString withBlockInputs(const QList<QVariant>& values) const;
};

ParsedSql parseNamedParams(const QString& sql);

// The SQL type a bound value is declared with as an EXECUTE BLOCK input.
QString blockInputType(const QVariant& value);

} // namespace vorlan::db
