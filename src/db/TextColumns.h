#pragma once
// The declared lengths of a table's text columns (VARCHAR(n), in characters), kept next to the
// table's record: a field that writes a column stops at its length, so a longer value never reaches
// the database ("string right truncation").

#include <QList>
#include <QPair>
#include <QString>

namespace vorlan::db {

struct TextColumns {
    QString table;
    QList<QPair<QString, int>> lengths; // column, length, as the schema creates them

    // The length of a column; 0 for a column not listed.
    int lengthOf(const QString& column) const {
        for (const auto& [name, length] : lengths)
            if (name.compare(column, Qt::CaseInsensitive) == 0) return length;
        return 0;
    }
};

} // namespace vorlan::db
