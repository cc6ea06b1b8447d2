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

QString kindText(SchemaObject::Kind kind) {
    switch (kind) {
    case SchemaObject::Kind::Table:
        return QStringLiteral("таблицы");
    case SchemaObject::Kind::Index:
        return QStringLiteral("индекса");
    case SchemaObject::Kind::Trigger:
        return QStringLiteral("триггера");
    }
    return {};
}

QString existsSql(SchemaObject::Kind kind) {
    switch (kind) {
    case SchemaObject::Kind::Table:
        return QStringLiteral("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME=:NAME");
    case SchemaObject::Kind::Index:
        return QStringLiteral("select count(*) from RDB$INDICES where RDB$INDEX_NAME=:NAME");
    case SchemaObject::Kind::Trigger:
        return QStringLiteral("select count(*) from RDB$TRIGGERS where RDB$TRIGGER_NAME=:NAME and "
                              "coalesce(RDB$TRIGGER_INACTIVE,0)=0");
    }
    return {};
}

} // namespace

QString schemaOutdatedMessage(const SchemaObject& missing) {
    return QStringLiteral("В базе данных нет %1 %2 (%3).\r\nБаза данных не обновлена для этой версии "
                          "программы: обратитесь к администратору, чтобы он обновил базу данных.")
        .arg(kindText(missing.kind), QLatin1String(missing.name), QString::fromUtf8(missing.role));
}

SchemaOutdated::SchemaOutdated(const SchemaObject& missing)
    : std::runtime_error(schemaOutdatedMessage(missing).toStdString()), m_missing(missing) {}

const SchemaObject* firstMissingObject(TFDB& fdb, const QList<const SchemaObject*>& objects) {
    for (const SchemaObject* object : objects) {
        const QVariant found =
            fdb.readValue({existsSql(object->kind), {{QStringLiteral("NAME"), QLatin1String(object->name)}}});
        if (found.toInt() == 0) return object;
    }
    return nullptr;
}

void requireSchemaObjects(TFDB& fdb, const QList<const SchemaObject*>& objects) {
    if (const SchemaObject* missing = firstMissingObject(fdb, objects)) throw SchemaOutdated(*missing);
}

} // namespace vorlan::session
