/*
 * Brings an existing database up to the program's schema in numbered steps. Each step runs in its
 * own transaction: it first locks the single row of the version table, then applies the step and
 * stores its number. Concurrent upgrades therefore run one after another, and an upgrade that
 * waited skips the steps already done. The steps make the database match the schema script's own
 * CREATE statements. Missing tables and triggers are added, tables gain missing columns, and an
 * index is rebuilt when its form differs; a unique index is rebuilt only after checking that no
 * stored rows would break it, otherwise UpgradeConflict lists those rows.
 */
#include "db/SchemaUpgrade.h"

#include "db/Database.h"
#include "db/DefaultTemplates.h"
#include "db/Query.h"
#include "db/Schema.h"
#include "db/Transaction.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

namespace vorlan::db {
namespace {

// ---- the schema's own statements: each step creates an object as the schema script does

// The statement of the schema script that creates `name` ("CREATE TABLE NAME", "CREATE UNIQUE INDEX
// NAME", ...).
QString schemaStatement(const QString& kind, const QString& name) {
    // The schema script is split once and kept for every later lookup.
    static const QStringList statements = splitSqlScript(schemaScript());
    // The name goes into the pattern as it is, and \b stops a prefix match: looking up
    // SCAN_DATA_IDX3 does not find SCAN_DATA_IDX30. The optional UNIQUE lets kind INDEX find a
    // unique index too.
    const QRegularExpression head(QStringLiteral(R"(^CREATE\s+(UNIQUE\s+)?%1\s+%2\b)").arg(kind, name),
                                  QRegularExpression::CaseInsensitiveOption);
    for (const QString& statement : statements)
        if (head.match(statement).hasMatch()) return statement;
    // A name the script lacks raises a DbError rather than skipping the step.
    throw DbError(QStringLiteral("В схеме программы нет объекта %1").arg(name));
}

void execute(Database& db, Transaction& tx, const QString& sql) {
    Query q(db, tx);
    q.setParamParsing(false); // trigger bodies may hold colons
    q.setSql(sql);
    q.execute();
}

QVariant valueOf(Database& db, Transaction& tx, const QString& sql, const QString& name) {
    Query q(db, tx, sql);
    q.bind(QStringLiteral("NAME"), name);
    return q.scalar();
}

QString textOf(const QVariant& v) {
    // Blob text arrives as bytes and is read as UTF-8; dates and timestamps take a fixed
    // day.month.year form.
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::QByteArray) return QString::fromUtf8(v.toByteArray());
    if (v.typeId() == QMetaType::QDate) return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    return v.toString();
}

bool relationExists(Database& db, Transaction& tx, const QString& name) {
    return valueOf(db, tx,
                   QStringLiteral("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = :NAME"), name)
               .toInt() > 0;
}

// ---- tables, sequences and triggers: created when missing

// The column definitions of a CREATE TABLE statement by column name (constraints left out).
QList<std::pair<QString, QString>> columnsOf(const QString& createTable) {
    // Only the text between the first "(" and the last ")" is scanned, and depth keeps commas
    // inside nested brackets from splitting. For "CREATE TABLE T (ID INTEGER, S NUMERIC(15,2),
    // CONSTRAINT PK PRIMARY KEY (ID))" the result is (ID, "ID INTEGER") and (S, "S
    // NUMERIC(15,2)"); the constraint is left out by its first word.
    const int open = int(createTable.indexOf(u'('));
    const int close = int(createTable.lastIndexOf(u')'));
    QList<std::pair<QString, QString>> columns;
    int depth = 0;
    QString current;
    const auto finish = [&] {
        const QString definition = current.trimmed();
        current.clear();
        const QString name = definition.section(u' ', 0, 0).toUpper();
        static const QStringList constraints{QStringLiteral("CONSTRAINT"), QStringLiteral("PRIMARY"),
                                             QStringLiteral("UNIQUE"), QStringLiteral("FOREIGN"),
                                             QStringLiteral("CHECK")};
        if (!definition.isEmpty() && !constraints.contains(name)) columns.append({name, definition});
    };
    for (int i = open + 1; i < close; ++i) {
        const QChar c = createTable[i];
        if (c == u'(') ++depth;
        if (c == u')') --depth;
        if (c == u',' && depth == 0)
            finish();
        else
            current += c;
    }
    finish();
    return columns;
}

// A missing table is created; a table the database has gets the columns it lacks.
void ensureTable(Database& db, Transaction& tx, const QString& name) {
    const QString statement = schemaStatement(QStringLiteral("TABLE"), name);
    // A table the script defines but the database lacks is created whole from the script's
    // statement.
    if (!relationExists(db, tx, name)) {
        execute(db, tx, statement);
        return;
    }
    Query has(db, tx,
              "select count(*) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = :TABLE and "
              "RDB$FIELD_NAME = :NAME");
    // Each script column the table lacks is added with its definition as written. Existing columns
    // are left as they are, and table constraints are never added here.
    for (const auto& [column, definition] : columnsOf(statement)) {
        has.bind(QStringLiteral("TABLE"), name);
        has.bind(QStringLiteral("NAME"), column);
        if (has.scalar().toInt() == 0)
            execute(db, tx, QStringLiteral("ALTER TABLE %1 ADD %2").arg(name, definition));
    }
}

// A missing trigger is created; one the database has is kept in its own form, made active when it is
// not (the program relies on it).
void ensureTrigger(Database& db, Transaction& tx, const QString& name) {
    const QVariant inactive = valueOf(
        db, tx,
        QStringLiteral(
            "select coalesce(RDB$TRIGGER_INACTIVE, 0) from RDB$TRIGGERS where RDB$TRIGGER_NAME = :NAME"),
        name);
    // A missing trigger row comes back as an invalid value, and the trigger is then created from
    // the script. Coalesce makes a null inactive flag read as 0, so only a nonzero flag leads to
    // the ALTER. A trigger that exists keeps its body even when the script's body differs.
    if (!inactive.isValid())
        execute(db, tx, schemaStatement(QStringLiteral("TRIGGER"), name));
    else if (inactive.toInt() != 0)
        execute(db, tx, QStringLiteral("ALTER TRIGGER %1 ACTIVE").arg(name));
}

// ---- indices: created when missing, replaced when their form differs

struct IndexForm {
    QString table;
    bool unique = false;
    bool active = true;
    // Empty for an index over plain segments.
    QString expression; // of an index computed by an expression, as written
    // Column names in index order.
    QStringList segments;
};

// The text of an expression with the spaces left out and upper case outside literals: "( a || B )" and
// "(A||B)" are one form.
QString comparable(const QString& sql) {
    QString out;
    bool quoted = false;
    for (const QChar c : sql) {
        // Example: "( a || 'x y' )" becomes "(A||'x y')"; case and spaces inside the quotes stay
        // as they are.
        if (c == u'\'') quoted = !quoted;
        if (quoted)
            out += c;
        else if (!c.isSpace())
            out += c.toUpper();
    }
    return out;
}

bool sameForm(const IndexForm& a, const IndexForm& b) {
    // Every part must match, including active, so an index found inactive counts as another form
    // and is rebuilt. Table and segment names are compared as exact text: formOfStatement
    // upper-cases them, and formInDatabase takes them trimmed as stored.
    return a.table == b.table && a.unique == b.unique && a.active == b.active &&
           comparable(a.expression) == comparable(b.expression) && a.segments == b.segments;
}

IndexForm formOfStatement(const QString& statement) {
    // Either COMPUTED BY takes the rest of the statement as the expression, or the bracketed list
    // gives the segments; the index name itself is not checked.
    static const QRegularExpression index(
        QStringLiteral(
            R"(^CREATE\s+(UNIQUE\s+)?INDEX\s+\w+\s+ON\s+(\w+)\s*(?:COMPUTED\s+BY\s*(.*)|\(([^)]*)\)))"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const auto m = index.match(statement);
    if (!m.hasMatch()) throw DbError(QStringLiteral("Не разобрано описание индекса: %1").arg(statement));
    IndexForm form;
    form.unique = !m.captured(1).isEmpty();
    form.table = m.captured(2).toUpper();
    form.expression = m.captured(3).trimmed();
    for (const QString& segment : m.captured(4).split(u',', Qt::SkipEmptyParts))
        form.segments << segment.trimmed().toUpper();
    return form;
}

std::optional<IndexForm> formInDatabase(Database& db, Transaction& tx, const QString& name) {
    Query q(db, tx,
            "select trim(RDB$RELATION_NAME), coalesce(RDB$UNIQUE_FLAG, 0), coalesce(RDB$INDEX_INACTIVE, 0), "
            "RDB$EXPRESSION_SOURCE from RDB$INDICES where RDB$INDEX_NAME = :NAME");
    q.bind(QStringLiteral("NAME"), name);
    q.execute();
    // No row in RDB$INDICES means the database has no such index.
    if (!q.next()) return std::nullopt;
    IndexForm form;
    form.table = q.value(0).toString();
    // Missing flags read as 0 through coalesce, which means not unique and active.
    form.unique = q.value(1).toInt() == 1;
    form.active = q.value(2).toInt() == 0;
    form.expression = textOf(q.value(3)).trimmed();
    q.close();
    Query segments(db, tx,
                   "select trim(RDB$FIELD_NAME) from RDB$INDEX_SEGMENTS where RDB$INDEX_NAME = :NAME "
                   "order by RDB$FIELD_POSITION");
    segments.bind(QStringLiteral("NAME"), name);
    segments.execute();
    while (segments.next())
        form.segments << segments.value(0).toString();
    return form;
}

// The stored rows two or more of which share a value of the unique form: `columns` of each, rows of one
// value together. Rows whose value is null (every segment null) never conflict.
void checkUniqueRows(Database& db, Transaction& tx, const QString& name, const IndexForm& form,
                     const QStringList& columns) {
    // At most this many values are listed: enough to show the administrator what to resolve.
    constexpr int kValues = 200;
    QString keys;
    QString join;
    QString order;
    // For an expression index, the keys are the duplicated non-null values of the expression; rows
    // are joined back by computing the expression again on the table.
    if (!form.expression.isEmpty()) {
        keys =
            QStringLiteral("select first %1 K from (select %2 as K from %3) where K is not null group by K "
                           "having count(*) > 1")
                .arg(kValues + 1)
                .arg(form.expression, form.table);
        join = QStringLiteral("%1 = D.K").arg(form.expression);
        order = QStringLiteral("D.K");
    } else {
        // For a segment index, a row is left out only when every segment is null. "is not distinct
        // from" lets a duplicated key with some null segments still join back to its rows.
        QStringList allNull, matches, dOrder;
        for (const QString& s : form.segments) {
            allNull << QStringLiteral("%1 is null").arg(s);
            matches << QStringLiteral("T.%1 is not distinct from D.%1").arg(s);
            dOrder << QStringLiteral("D.%1").arg(s);
        }
        const QString list = form.segments.join(u',');
        // keys fetches one value past kValues so that the count below can tell whether more exist.
        // With 250 duplicated values it yields 201, the count is 201 and more is true, while the
        // listing joins only the first 200.
        keys = QStringLiteral("select first %1 %2 from %3 where not (%4) group by %2 having count(*) > 1")
                   .arg(kValues + 1)
                   .arg(list, form.table, allNull.join(QStringLiteral(" and ")));
        join = matches.join(QStringLiteral(" and "));
        order = dOrder.join(u',');
    }
    Query count(db, tx, QStringLiteral("select count(*) from (%1)").arg(keys));
    const int values = count.scalar().toInt();
    // No duplicated value, so the unique index can be built.
    if (values == 0) return;

    QStringList selected;
    for (const QString& c : columns)
        selected << QStringLiteral("T.%1").arg(c);
    // Rows of one value come together, ordered by the value and then by IND; each column the
    // caller names must exist in the table, or the query fails.
    Query rows(
        db, tx,
        QStringLiteral("select %1 from (select first %2 * from (%3)) D join %4 T on %5 order by %6, T.IND")
            .arg(selected.join(u','))
            .arg(kValues)
            .arg(keys, form.table, join, order));
    rows.execute();
    QList<QStringList> found;
    while (rows.next()) {
        QStringList row;
        for (int i = 0; i < columns.size(); ++i)
            row << textOf(rows.value(i));
        found << row;
    }
    // Reaching this point always throws, so the caller never builds an index that the stored rows
    // would break.
    throw UpgradeConflict(name, columns, found, values > kValues);
}

// A missing index is created, one of another form replaced: a unique one only when every stored row
// satisfies it (else UpgradeConflict, before anything changes). `conflictColumns` name a conflicting row.
void ensureIndex(Database& db, Transaction& tx, const QString& name,
                 const QStringList& conflictColumns = {}) {
    const QString statement = schemaStatement(QStringLiteral("INDEX"), name);
    const IndexForm wanted = formOfStatement(statement);
    const std::optional<IndexForm> present = formInDatabase(db, tx, name);
    // An index already in the wanted form is left alone.
    if (present && sameForm(*present, wanted)) return;
    // The check runs before the drop, so a conflict leaves the old index in place; a non-unique
    // index is replaced without any check.
    if (wanted.unique) checkUniqueRows(db, tx, name, wanted, conflictColumns);
    if (present) execute(db, tx, QStringLiteral("DROP INDEX %1").arg(name));
    execute(db, tx, statement);
}

UpgradeStep step(int version, const QString& title, std::function<void(Database&, Transaction&)> apply) {
    return {version, title, std::move(apply)};
}

QList<UpgradeStep> makeSteps() {
    // The lambdas keep the name pointers; the names are string literals, which last for the whole
    // run of the program.
    const auto table = [](const char* name) {
        return [name](Database& db, Transaction& tx) { ensureTable(db, tx, QLatin1String(name)); };
    };
    const auto index = [](const char* name, QStringList columns = {}) {
        return [name, columns](Database& db, Transaction& tx) {
            ensureIndex(db, tx, QLatin1String(name), columns);
        };
    };
    // Versions must rise in list order, because currentSchemaVersion takes the last one and
    // upgradeSchema applies pending steps in list order. The columns given to an index step are
    // what a conflict listing shows of each offending row.
    return {
        step(1, QStringLiteral("Триггер SCAN_DATA_BIU_UR_NAME: юридическое лицо полигона в акте"),
             [](Database& db, Transaction& tx) {
                 ensureTrigger(db, tx, QStringLiteral("SCAN_DATA_BIU_UR_NAME"));
             }),
        step(2, QStringLiteral("Индекс SCAN_DATA_IDX3: один акт хранится один раз"),
             index("SCAN_DATA_IDX3",
                   {QStringLiteral("IND"), QStringLiteral("DATAKEY"), QStringLiteral("KEY_PART2"),
                    QStringLiteral("FDATETIME"), QStringLiteral("AKT_NUM"), QStringLiteral("GOS_NOMER"),
                    QStringLiteral("POLIGON")})),
        step(3, QStringLiteral("Таблица TALON_NUMBERING: нумерация промышленных талонов"),
             table("TALON_NUMBERING")),
        step(4, QStringLiteral("Индекс SCAN_DATA_AKT_NUM_VALUE: поиск актов по номеру"),
             index("SCAN_DATA_AKT_NUM_VALUE")),
        step(5,
             QStringLiteral("Таблица ACT_NUMBERING: перенумерация и копирование актов по месяцам полигонов"),
             table("ACT_NUMBERING")),
        step(6, QStringLiteral("Индекс TALONS_IDENTITY: один талон хранится один раз"),
             index("TALONS_IDENTITY",
                   {QStringLiteral("IND"), QStringLiteral("FDATE"), QStringLiteral("CARRIER"),
                    QStringLiteral("POLIGON"), QStringLiteral("NOMER"), QStringLiteral("REGION"),
                    QStringLiteral("TALON")})),
        step(7, QStringLiteral("Шаблоны отчётов по умолчанию для ключей, которых нет в базе"),
             [](Database& db, Transaction& tx) {
                 installMissingDefaultTemplates(db, tx, defaultTemplatesDir());
             }),
    };
}

// ---- the version table

// Creates the version table with its row (version 0) when either is missing. Two upgrades at once may
// both try: the one that comes second finds the table or the row there.
void ensureVersionTable(Database& db) {
    const QString table = QLatin1String(kSchemaVersionTable);
    {
        // The table is created in its own committed transaction, so it exists before the row is
        // inserted below.
        Transaction tx(db, TransactionMode::ReadCommittedWriteWait);
        if (relationExists(db, tx, table)) {
            tx.rollback();
        } else {
            try {
                execute(db, tx, schemaStatement(QStringLiteral("TABLE"), table));
                tx.commit();
            } catch (const DbError&) {
                tx.rollback();
                Transaction again(db, TransactionMode::ReadCommittedRead);
                if (!relationExists(db, again, table)) throw;
            }
        }
    }
    Transaction tx(db, TransactionMode::ReadCommittedWriteWait);
    try {
        // The select from RDB$DATABASE inserts row 1 with version 0 only into an empty table, so a
        // stored version is kept.
        execute(db, tx,
                QStringLiteral("insert into %1 (ID, VERSION) select 1, 0 from RDB$DATABASE where not exists "
                               "(select 1 from %1)")
                    .arg(table));
        tx.commit();
    } catch (const DbError& e) {
        tx.rollback();
        // A duplicate key, or a row held by another transaction, is taken as another upgrade
        // inserting the same row and is ignored; any other error propagates.
        if (!e.hasCode(gds::unique_key_violation) && !e.hasCode(gds::no_dup) &&
            !isHeldByAnotherCode(e.gdsCode()))
            throw;
    }
}

} // namespace

const QList<UpgradeStep>& upgradeSteps() {
    // Built on the first call and shared by every later one.
    static const QList<UpgradeStep> steps = makeSteps();
    return steps;
}

int currentSchemaVersion() {
    // Relies on the step list being non-empty and ordered by version.
    return upgradeSteps().constLast().version;
}

int readSchemaVersion(Database& db) {
    Transaction tx(db, TransactionMode::ReadCommittedRead);
    // A database without the version table counts as version 0, so every step is pending.
    if (!relationExists(db, tx, QLatin1String(kSchemaVersionTable))) return 0;
    Query q(db, tx,
            QStringLiteral("select VERSION from %1 where ID = 1").arg(QLatin1String(kSchemaVersionTable)));
    // Only the row with ID 1 holds the version.
    return q.scalar().toInt();
}

void writeSchemaVersion(Database& db, int version) {
    // The table and its row are made first, so the update always has a row to change.
    ensureVersionTable(db);
    Transaction tx(db, TransactionMode::ReadCommittedWriteWait);
    Query q(db, tx,
            QStringLiteral("update %1 set VERSION = :VERSION where ID = 1")
                .arg(QLatin1String(kSchemaVersionTable)));
    q.bind(QStringLiteral("VERSION"), version);
    q.execute();
    tx.commit();
}

namespace {

QString conflictMessage(const QString& index, const QStringList& columns, const QList<QStringList>& rows,
                        bool more) {
    QStringList lines;
    lines << QStringLiteral(
                 "Индекс %1 не создан: в базе данных есть строки, которые он не допускает "
                 "(одинаковые значения у нескольких строк). База данных не изменена; исправьте эти "
                 "строки и повторите обновление.")
                 .arg(index);
    lines << columns.join(QStringLiteral(" | "));
    // At most kListedRows rows are shown. A tail line follows when rows were cut here or when the
    // search itself stopped at its limit; it gives the shown and found counts, with an extra
    // marker when more is set.
    const int shown = std::min(int(rows.size()), UpgradeConflict::kListedRows);
    for (int i = 0; i < shown; ++i)
        lines << rows[i].join(QStringLiteral(" | "));
    if (rows.size() > shown || more)
        lines << QStringLiteral("... и другие строки (показано %1 из %2%3)")
                     .arg(shown)
                     .arg(rows.size())
                     .arg(more ? QStringLiteral(" и более") : QString());
    return lines.join(u'\n');
}

} // namespace

// Keeps the index, columns, rows and more flag beside the message built from them.
UpgradeConflict::UpgradeConflict(const QString& index, const QStringList& columns,
                                 const QList<QStringList>& rows, bool more)
    : DbError(conflictMessage(index, columns, rows, more)), m_index(index), m_columns(columns), m_rows(rows),
      m_more(more) {}

UpgradeOutcome upgradeSchema(Database& db,
                             const std::function<bool(const UpgradeStep&, int, int)>& beforeStep,
                             const QList<UpgradeStep>& steps) {
    UpgradeOutcome outcome;
    // The version is read without a lock, only to choose the pending steps; each step checks it
    // again under the lock below.
    outcome.from = readSchemaVersion(db);
    outcome.to = outcome.from;
    QList<UpgradeStep> pending;
    for (const UpgradeStep& s : steps)
        if (s.version > outcome.from) pending << s;
    // A database already at or past every step returns with from equal to to and nothing applied.
    if (pending.isEmpty()) return outcome;

    ensureVersionTable(db);
    const QString lockVersion = QStringLiteral("select VERSION from %1 where ID = 1 with lock")
                                    .arg(QLatin1String(kSchemaVersionTable));
    const QString storeVersion = QStringLiteral("update %1 set VERSION = :VERSION where ID = 1")
                                     .arg(QLatin1String(kSchemaVersionTable));
    for (int i = 0; i < pending.size(); ++i) {
        const UpgradeStep& s = pending[i];
        // beforeStep receives the step, its index among the pending steps and their count.
        // Returning false stops before that step and sets stopped; earlier steps stay committed.
        if (beforeStep && !beforeStep(s, i, int(pending.size()))) {
            outcome.stopped = true;
            break;
        }
        // The version row is held for the step: another upgrade waits here and then finds it done.
        Transaction tx(db, TransactionMode::ReadCommittedWriteWait);
        Query lock(db, tx, lockVersion);
        const int stored = lock.scalar().toInt();
        // Another upgrade already stored this step or a later one, so its version is recorded and
        // the loop moves on.
        if (stored >= s.version) {
            tx.rollback();
            outcome.to = stored;
            continue;
        }
        // The step's changes and the new version share this transaction, so they commit or fail
        // together.
        s.apply(db, tx);
        Query store(db, tx, storeVersion);
        store.bind(QStringLiteral("VERSION"), s.version);
        store.execute();
        tx.commit(); // an index is built here: a unique one that rows break fails the step as a whole
        outcome.to = s.version;
        // Each applied step is listed as "version. title".
        outcome.applied << QStringLiteral("%1. %2").arg(s.version).arg(s.title);
    }
    return outcome;
}

QString upgradeSummary(const UpgradeOutcome& outcome) {
    // No upgrade is reported only when nothing was applied and the version is unchanged. Steps
    // another upgrade did meanwhile raise to and count as an update: going from 3 to 5 with
    // nothing applied here reports version 5.
    if (outcome.applied.isEmpty() && outcome.to == outcome.from)
        return QStringLiteral("Схема базы данных версии %1: обновление не требуется").arg(outcome.to);
    return QStringLiteral("Схема базы данных обновлена до версии %1").arg(outcome.to);
}

} // namespace vorlan::db
