/*
 * Loads the schema scripts from Qt resources, cuts a script into statements and runs them one at a
 * time. It also builds a new database in order: the schema with its version, then the initial
 * administrator row, then the default report templates.
 */
#include "db/Schema.h"

#include "db/Database.h"
#include "db/DbError.h"
#include "db/DefaultTemplates.h"
#include "db/NoPasswordHash.h"
#include "db/SchemaUpgrade.h"

#include <QFile>
#include <QRegularExpression>

namespace vorlan::db {
namespace {
QString readResource(const QString& name) {
    QFile f(name);
    // A missing resource raises a DbError that names it; the content is read as UTF-8.
    if (!f.open(QIODevice::ReadOnly)) throw DbError(QStringLiteral("Не найден сценарий схемы %1").arg(name));
    return QString::fromUtf8(f.readAll());
}
} // namespace

QString schemaScript() {
    return readResource(QStringLiteral(":/schema/schema.sql"));
}
QString stationDataScript() {
    return readResource(QStringLiteral(":/schema/station_data.sql"));
}

QStringList splitSqlScript(const QString& script) {
    QStringList statements;
    QString term = QStringLiteral(";");
    QString current;
    static const QRegularExpression setTerm(R"(^\s*SET\s+TERM\s+(\S+)\s*$)",
                                            QRegularExpression::CaseInsensitiveOption);
    int i = 0;
    const int n = script.size();
    auto finish = [&] {
        const QString s = current.trimmed();
        current.clear();
        if (s.isEmpty()) return;
        // A SET TERM statement changes the terminator and is not returned. Example: "SET TERM ^ ;"
        // ends at ";" as "SET TERM ^", so a trigger body with inner ";" then runs to "^", and "SET
        // TERM ; ^" brings ";" back.
        const auto m = setTerm.match(s);
        if (m.hasMatch()) {
            term = m.captured(1);
            return;
        }
        statements.append(s);
    };
    while (i < n) {
        const QChar c = script[i];
        // A quoted run is copied whole, so a terminator inside it does not end the statement; an
        // unclosed quote runs to the end of the script, and min keeps the copy within it.
        if (c == u'\'' || c == u'"') {
            const int start = i++;
            while (i < n && script[i] != c)
                ++i;
            ++i;
            current += QStringView(script).mid(start, std::min(i, n) - start);
        } else if (c == u'-' && i + 1 < n && script[i + 1] == u'-') {
            while (i < n && script[i] != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && script[i + 1] == u'*') {
            const int end = script.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (QStringView(script).mid(i).startsWith(term)) {
            i += term.size();
            finish();
        } else {
            current += c;
            ++i;
        }
    }
    // Text after the last terminator still forms a statement.
    finish();
    return statements;
}

void initializeNewDatabase(Database& db) {
    // installSchema stores the current version, so a later upgrade of this database finds no
    // pending step.
    installSchema(db);
    db.executeImmediate(
        QStringLiteral("insert into USERS (IND, USERNAME, HASH, INTERFASEID, RIGHTS, DEL, PROGVERSION, "
                       "REALFIO, REGION, CARRIERID, POLIGONID, VISIBLE, USERID) values (1, 'admin', '%1', "
                       "0, '', 0, 'NOPROG', 'Администратор', 0, 0, 0, 1, 0)")
            .arg(QLatin1String(db::NoPasswordHash)));
    installDefaultTemplates(db, defaultTemplatesDir());
}

void installSchema(Database& db) {
    runScript(db, schemaScript());
    writeSchemaVersion(db, currentSchemaVersion());
}

void runScript(Database& db, const QString& script) {
    for (const QString& statement : splitSqlScript(script))
        db.executeImmediate(statement);
}

} // namespace vorlan::db
