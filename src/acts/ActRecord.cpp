/*
 * Maps ActRecord's members to SCAN_DATA column names through one static table of Column entries.
 * Each entry holds getter and setter lambdas bound to a member pointer. Reads from a data set or a
 * query, writes into a data set, parameter lists and the text column lengths all walk that table,
 * so a new column needs one entry. Names are matched case-insensitively. Names given for writing
 * must be in the table. Reads skip the names their source lacks.
 */
#include "acts/ActRecord.h"

#include "db/DataSet.h"
#include "db/Query.h"
#include "talons/DayCount.h"

#include <functional>
#include <vector>

namespace vorlan::acts {

namespace {

QVariant text(const QString& value) {
    // A null text becomes a null value, so an unset text is stored as NULL while an empty one is
    // stored as ''.
    return value.isNull() ? QVariant() : QVariant(value);
}

QVariant optionalInt(const std::optional<int>& value) {
    return value ? QVariant(*value) : QVariant();
}

QString nonNull(const QString& value) {
    // Turns the key's null texts into empty ones, so an act built from a key stores '' rather than
    // NULL.
    return value.isNull() ? QStringLiteral("") : value;
}

// One column of the record: its name, how its member is read as a value and set from one, and the
// length of a stored text column (0 for other columns).
struct Column {
    QLatin1String name;
    std::function<QVariant(const ActRecord&)> get;
    std::function<void(ActRecord&, const QVariant&)> set;
    // Only text columns with a length are listed in actTextColumns; POLIGONName and USERNAME keep
    // 0.
    int length = 0;
};

Column textColumn(const char* name, QString ActRecord::*member, int length = 0) {
    return {QLatin1String(name), [member](const ActRecord& a) { return text(a.*member); },
            [member](ActRecord& a, const QVariant& v) { a.*member = v.toString(); }, length};
}

Column valueColumn(const char* name, QVariant ActRecord::*member) {
    return {QLatin1String(name), [member](const ActRecord& a) { return a.*member; },
            [member](ActRecord& a, const QVariant& v) { a.*member = v; }};
}

Column intColumn(const char* name, int ActRecord::*member) {
    return {QLatin1String(name), [member](const ActRecord& a) { return QVariant(a.*member); },
            [member](ActRecord& a, const QVariant& v) { a.*member = v.toInt(); }};
}

Column optionalIntColumn(const char* name, std::optional<int> ActRecord::*member) {
    return {QLatin1String(name), [member](const ActRecord& a) { return optionalInt(a.*member); },
            [member](ActRecord& a, const QVariant& v) {
                // A null value stays nullopt, which keeps it apart from 0.
                a.*member = v.isNull() ? std::nullopt : std::optional<int>(v.toInt());
            }};
}

Column optionalDoubleColumn(const char* name, std::optional<double> ActRecord::*member) {
    return {QLatin1String(name),
            [member](const ActRecord& a) { return a.*member ? QVariant(*(a.*member)) : QVariant(); },
            [member](ActRecord& a, const QVariant& v) {
                a.*member = v.isNull() ? std::nullopt : std::optional<double>(v.toDouble());
            }};
}

Column timeColumn(const char* name, QDateTime ActRecord::*member) {
    return {QLatin1String(name),
            [member](const ActRecord& a) { return (a.*member).isValid() ? QVariant(a.*member) : QVariant(); },
            [member](ActRecord& a, const QVariant& v) { a.*member = v.toDateTime(); }};
}

// Every column, in the table's order, then the joined names.
const std::vector<Column>& columns() {
    // Built once on first use; its order is the order ActAllColumns returns.
    static const std::vector<Column> all = {
        valueColumn("IND", &ActRecord::IND),
        textColumn("DATAKEY", &ActRecord::DATAKEY, 200),
        textColumn("KEY_PART2", &ActRecord::KEY_PART2, 250),
        textColumn("KEY_GUID", &ActRecord::KEY_GUID, 64),
        valueColumn("CARD_ID", &ActRecord::CARD_ID),
        timeColumn("FDATETIME", &ActRecord::FDATETIME),
        timeColumn("IN_DATETIME", &ActRecord::IN_DATETIME),
        textColumn("FIO", &ActRecord::FIO, 100),
        textColumn("GOS_NOMER", &ActRecord::GOS_NOMER, 20),
        intColumn("BRUTTO", &ActRecord::BRUTTO),
        intColumn("TARA", &ActRecord::TARA),
        optionalDoubleColumn("VOLUME", &ActRecord::VOLUME),
        optionalDoubleColumn("COMPACTING", &ActRecord::COMPACTING),
        intColumn("AVG_VES", &ActRecord::AVG_VES),
        textColumn("AKT_NUM", &ActRecord::AKT_NUM, 20),
        textColumn("TALON", &ActRecord::TALON, 20),
        optionalIntColumn("CARRIER", &ActRecord::CARRIER),
        optionalIntColumn("POLIGON", &ActRecord::POLIGON),
        valueColumn("UR_NAME_ID", &ActRecord::UR_NAME_ID),
        intColumn("REGION", &ActRecord::REGION),
        intColumn("TARIF", &ActRecord::TARIF),
        valueColumn("GARBAGE_SOURCE", &ActRecord::GARBAGE_SOURCE),
        intColumn("OPTIONS", &ActRecord::OPTIONS),
        textColumn("INFO", &ActRecord::INFO, 1000),
        textColumn("POLIGON_COMMENT", &ActRecord::POLIGON_COMMENT, 1000),
        intColumn("INFAFROM", &ActRecord::INFAFROM),
        valueColumn("GPS_STATUS", &ActRecord::GPS_STATUS),
        intColumn("SEND_TO_KESTRA", &ActRecord::SEND_TO_KESTRA),
        intColumn("IS_SORT", &ActRecord::IS_SORT),
        textColumn("VER", &ActRecord::VER, 50),
        intColumn("VESY_ID", &ActRecord::VESY_ID),
        valueColumn("P_USERID", &ActRecord::P_USERID),
        valueColumn("USERID", &ActRecord::USERID),
        intColumn("DEL", &ActRecord::DEL),
        textColumn("POLIGONName", &ActRecord::POLIGONName),
        textColumn("USERNAME", &ActRecord::USERNAME),
    };
    return all;
}

const Column* findColumn(const QString& name) {
    for (const Column& c : columns())
        if (name.compare(c.name, Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

const Column& columnOf(const QString& name) {
    const Column* c = findColumn(name);
    // The names passed here must be in the table, since the result is dereferenced.
    Q_ASSERT_X(c, "acts::ActRecord", "unknown column");
    return *c;
}

} // namespace

const db::TextColumns& actTextColumns() {
    static const db::TextColumns table = [] {
        db::TextColumns t{QStringLiteral("SCAN_DATA"), {}};
        for (const Column& c : columns())
            if (c.length > 0) t.lengths.append({QString(c.name), c.length});
        return t;
    }();
    return table;
}

QVariant ActRecord::column(const QString& name) const {
    const Column* c = findColumn(name);
    return c ? c->get(*this) : QVariant();
}

ActRecord ReadActRecord(const std::function<std::optional<QVariant>(const QString&)>& field) {
    ActRecord act;
    for (const Column& c : columns()) {
        const std::optional<QVariant> value = field(c.name);
        // A column the source lacks leaves the member at its default; a present null is passed to
        // the setter as null.
        if (value) c.set(act, value->isNull() ? QVariant() : *value);
    }
    return act;
}

ActRecord ActRecordOf(const db::DataSet& acts) {
    return ReadActRecord([&](const QString& name) -> std::optional<QVariant> {
        if (acts.fieldIndex(name) < 0) return std::nullopt;
        return acts.fieldValue(name);
    });
}

ActRecord ActRecordOf(const db::Query& q) {
    return ReadActRecord([&](const QString& name) -> std::optional<QVariant> {
        const int index = q.fieldIndex(name);
        if (index < 0) return std::nullopt;
        return q.value(index);
    });
}

const QStringList& ActKeyColumns() {
    // The columns shared by insertion and editing.
    static const QStringList columns = {
        QStringLiteral("FDATETIME"),      QStringLiteral("FIO"),     QStringLiteral("GOS_NOMER"),
        QStringLiteral("BRUTTO"),         QStringLiteral("TARA"),    QStringLiteral("AKT_NUM"),
        QStringLiteral("TALON"),          QStringLiteral("CARRIER"), QStringLiteral("POLIGON"),
        QStringLiteral("OPTIONS"),        QStringLiteral("INFO"),    QStringLiteral("TARIF"),
        QStringLiteral("GARBAGE_SOURCE"), QStringLiteral("REGION"),
    };
    return columns;
}

const QStringList& ActInsertColumns() {
    static const QStringList columns =
        ActKeyColumns() +
        QStringList{QStringLiteral("DATAKEY"), QStringLiteral("KEY_PART2"), QStringLiteral("INFAFROM")};
    return columns;
}

const QStringList& ActEditColumns() {
    static const QStringList columns =
        ActKeyColumns() + QStringList{QStringLiteral("P_USERID"), QStringLiteral("IS_SORT")};
    return columns;
}

const QStringList& ActAllColumns() {
    static const QStringList stored = [] {
        QStringList all;
        for (const Column& c : columns()) {
            // Leaves out IND and the two joined names, which are not columns of SCAN_DATA.
            if (c.name != QLatin1String("IND") && c.name != QLatin1String("POLIGONName") &&
                c.name != QLatin1String("USERNAME"))
                all << c.name;
        }
        return all;
    }();
    return stored;
}

void WriteActFields(const ActRecord& act, const QStringList& columns, db::DataSet& acts) {
    for (const QString& name : columns)
        acts.setFieldValue(name, columnOf(name).get(act));
}

db::Params ActParams(const ActRecord& act, const QStringList& columns) {
    db::Params params;
    params.reserve(columns.size());
    // Each parameter is named like its column and holds the column's value as the getter returns
    // it.
    for (const QString& name : columns)
        params.append({name, columnOf(name).get(act)});
    return params;
}

ActRecord ActRecordFromKey(const talons::TKeyData& key, int region) {
    ActRecord act;
    // The key's scan time is a day count, converted to a date and time here.
    act.FDATETIME = talons::DayCountToDateTime(key.DTScan);
    act.FIO = nonNull(key.Voditel);
    act.GOS_NOMER = nonNull(key.GosNomer);
    act.BRUTTO = key.Brutto;
    act.TARA = key.Tara;
    act.AKT_NUM = nonNull(key.AKT_NUM);
    act.TALON = nonNull(key.Talon.Talon);
    act.CARRIER = key.KontragentID;
    act.POLIGON = int(key.Poligon);
    act.OPTIONS = key.Options;
    act.INFO = nonNull(key.INFO);
    act.TARIF = int(key.Tarif);
    act.GARBAGE_SOURCE = key.GARBAGE_SOURCE;
    act.REGION = region;
    act.DATAKEY = nonNull(key.DataKey);
    act.KEY_PART2 = nonNull(key.KeyPart2);
    act.P_USERID = key.P_USERID;
    // REGION is taken from the caller, not from the key.
    act.IS_SORT = key.is_sort;
    return act;
}

} // namespace vorlan::acts
