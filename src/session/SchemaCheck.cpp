/*
 * Describes schema objects that later program versions rely on and checks for them in the
 * database's RDB$ system tables. infoOf maps each object's kind to the noun used in the message
 * and to a count query. firstMissingObject runs those queries in list order and stops at the first
 * count of zero. requireSchemaObjects turns that object into a SchemaOutdated exception whose text
 * comes from schemaOutdatedMessage.
 */
#include "session/SchemaCheck.h"

#include "session/TFDB.h"

namespace vorlan::session {

const SchemaObject kTalonNumberingTable{SchemaObject::Kind::Table, "TALON_NUMBERING",
                                        "нумерация промышленных талонов"};
const SchemaObject kActNumberingTable{SchemaObject::Kind::Table, "ACT_NUMBERING",
                                      "перенумерация и копирование актов по месяцам полигонов"};
const SchemaObject kActIdentityIndex{SchemaObject::Kind::Index, "SCAN_DATA_IDX3",
                                     "один акт хранится один раз"};
const SchemaObject kLandfillNameTrigger{SchemaObject::Kind::Trigger, "SCAN_DATA_BIU_UR_NAME",
                                        "наименование полигона в акте"};

namespace {

// What each kind of object is called in the message, and how the system tables know it.
struct KindInfo {
    const char* genitive;
    const char* existsSql;
};

// Trigger breaks out of the switch to the final return. Any value not handled by a case gets the
// trigger noun and query.
KindInfo infoOf(SchemaObject::Kind kind) {
    switch (kind) {
    case SchemaObject::Kind::Table:
        return {"таблицы", "select count(*) from RDB$RELATIONS where RDB$RELATION_NAME=:NAME"};
    case SchemaObject::Kind::Index:
        return {"индекса", "select count(*) from RDB$INDICES where RDB$INDEX_NAME=:NAME"};
    case SchemaObject::Kind::Trigger:
        break;
    }
    // A trigger counts only when RDB$TRIGGER_INACTIVE is null or 0. An inactive trigger yields 0
    // and is reported as missing.
    return {"триггера", "select count(*) from RDB$TRIGGERS where RDB$TRIGGER_NAME=:NAME and "
                        "coalesce(RDB$TRIGGER_INACTIVE,0)=0"};
}

} // namespace

QString schemaOutdatedMessage(const SchemaObject& missing) {
    return QStringLiteral("В базе данных нет %1 %2 (%3).\r\nБаза данных не обновлена для этой версии "
                          "программы: обратитесь к администратору, чтобы он обновил базу данных.")
        .arg(QString::fromUtf8(infoOf(missing.kind).genitive), QLatin1String(missing.name),
             QString::fromUtf8(missing.role));
}

SchemaOutdated::SchemaOutdated(const SchemaObject& missing)
    : std::runtime_error(schemaOutdatedMessage(missing).toStdString()), m_missing(missing) {}

const SchemaObject* firstMissingObject(TFDB& fdb, const QList<const SchemaObject*>& objects) {
    for (const SchemaObject* object : objects) {
        const QVariant found = fdb.readValue({QString::fromUtf8(infoOf(object->kind).existsSql),
                                              {{QStringLiteral("NAME"), QLatin1String(object->name)}}});
        // Each object costs one query on TFDB's second read transaction. An empty result gives an
        // invalid QVariant, which also converts to 0 and so counts as missing.
        if (found.toInt() == 0) return object;
    }
    return nullptr;
}

void requireSchemaObjects(TFDB& fdb, const QList<const SchemaObject*>& objects) {
    if (const SchemaObject* missing = firstMissingObject(fdb, objects)) throw SchemaOutdated(*missing);
}

} // namespace vorlan::session
