#include "acts/ActRecord.h"

#include "db/DataSet.h"
#include "db/Query.h"
#include "talons/DayCount.h"

namespace vorlan::acts {

namespace {

QVariant text(const QString& value) {
    return value.isNull() ? QVariant() : QVariant(value);
}

QVariant optionalInt(const std::optional<int>& value) {
    return value ? QVariant(*value) : QVariant();
}

QString nonNull(const QString& value) {
    return value.isNull() ? QStringLiteral("") : value;
}

// Each column of the record with its reading and writing, in the table's order.
struct Column {
    const char* name;
    QVariant (*get)(const ActRecord&);
    void (*set)(ActRecord&, const QVariant&);
};

#define ACT_TEXT(F)                                                                                          \
    {                                                                                                        \
#F, [](const ActRecord& a) { return text(a.F); }, [](ActRecord & a,                                  \
                                                             const QVariant& v) { a.F = v.toString(); }      \
    }
#define ACT_VALUE(F)                                                                                         \
    {                                                                                                        \
#F, [](const ActRecord& a) { return a.F; }, [](ActRecord & a, const QVariant& v) { a.F = v; }        \
    }
#define ACT_INT(F)                                                                                           \
    {                                                                                                        \
#F, [](const ActRecord& a) { return QVariant(a.F); }, [](ActRecord & a,                              \
                                                                 const QVariant& v) { a.F = v.toInt(); }     \
    }
#define ACT_DOUBLE(F)                                                                                                                                                                    \
    {                                                                                                                                                                                    \
#F, [](const ActRecord& a) { return a.F ? QVariant(*a.F) : QVariant(); }, [](ActRecord& a, const QVariant& v) { a.F = v.isNull() ? std::nullopt : std::optional<double>(v.toDouble()); } \
    }
#define ACT_TIME(F)                                                                                            \
    {                                                                                                          \
#F, [](const ActRecord&                                                                                \
                   a) { return a.F.isValid() ? QVariant(a.F) : QVariant(); },                                  \
                                                                           [](ActRecord & a,                   \
                                                                              const QVariant&                  \
                                                                                  v) { a.F = v.toDateTime(); } \
    }
#define ACT_OPTIONAL(F)                                                                                                                                           \
    {                                                                                                                                                             \
#F, [](const ActRecord& a) { return optionalInt(a.F); }, [](ActRecord& a, const QVariant& v) { a.F = v.isNull() ? std::nullopt : std::optional<int>(v.toInt()); } \
    }

const Column kColumns[] = {
    ACT_VALUE(IND),
    ACT_TEXT(DATAKEY),
    ACT_TEXT(KEY_PART2),
    ACT_TEXT(KEY_GUID),
    ACT_VALUE(CARD_ID),
    ACT_TIME(FDATETIME),
    ACT_TIME(IN_DATETIME),
    ACT_TEXT(FIO),
    ACT_TEXT(GOS_NOMER),
    ACT_INT(BRUTTO),
    ACT_INT(TARA),
    ACT_DOUBLE(VOLUME),
    ACT_DOUBLE(COMPACTING),
    ACT_INT(AVG_VES),
    ACT_TEXT(AKT_NUM),
    ACT_TEXT(TALON),
    ACT_OPTIONAL(CARRIER),
    ACT_OPTIONAL(POLIGON),
    ACT_VALUE(UR_NAME_ID),
    ACT_INT(REGION),
    ACT_INT(TARIF),
    ACT_VALUE(GARBAGE_SOURCE),
    ACT_INT(OPTIONS),
    ACT_TEXT(INFO),
    ACT_TEXT(POLIGON_COMMENT),
    ACT_INT(INFAFROM),
    ACT_VALUE(GPS_STATUS),
    ACT_INT(SEND_TO_KESTRA),
    ACT_INT(IS_SORT),
    ACT_TEXT(VER),
    ACT_INT(VESY_ID),
    ACT_VALUE(P_USERID),
    ACT_VALUE(USERID),
    ACT_INT(DEL),
    ACT_TEXT(POLIGONName),
    ACT_TEXT(USERNAME),
};

#undef ACT_TEXT
#undef ACT_VALUE
#undef ACT_INT
#undef ACT_DOUBLE
#undef ACT_TIME
#undef ACT_OPTIONAL

const Column* findColumn(const QString& name) {
    for (const Column& c : kColumns)
        if (name.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

const Column& columnOf(const QString& name) {
    const Column* c = findColumn(name);
    Q_ASSERT_X(c, "acts::ActRecord", "unknown column");
    return *c;
}

} // namespace

QVariant ActRecord::column(const QString& name) const {
    const Column* c = findColumn(name);
    return c ? c->get(*this) : QVariant();
}

ActRecord ReadActRecord(const std::function<std::optional<QVariant>(const QString&)>& field) {
    ActRecord act;
    for (const Column& c : kColumns) {
        const std::optional<QVariant> value = field(QLatin1String(c.name));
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
    static const QStringList columns = [] {
        QStringList all;
        for (const Column& c : kColumns) {
            const QLatin1String name(c.name);
            if (name != QLatin1String("IND") && name != QLatin1String("POLIGONName") &&
                name != QLatin1String("USERNAME"))
                all << name;
        }
        return all;
    }();
    return columns;
}

void WriteActFields(const ActRecord& act, const QStringList& columns, db::DataSet& acts) {
    for (const QString& name : columns)
        acts.setFieldValue(name, columnOf(name).get(act));
}

db::Params ActParams(const ActRecord& act, const QStringList& columns) {
    db::Params params;
    params.reserve(columns.size());
    for (const QString& name : columns)
        params.append({name, columnOf(name).get(act)});
    return params;
}

ActRecord ActRecordFromKey(const talons::TKeyData& key, int region) {
    ActRecord act;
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
    act.IS_SORT = key.is_sort;
    return act;
}

} // namespace vorlan::acts
