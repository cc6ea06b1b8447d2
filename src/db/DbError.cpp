#include "db/DbError.h"

#include "db/SaveCheck.h"

namespace vorlan::db {

DbError::DbError(const QString& message, long gdsCode, bool connectionLost)
    : std::runtime_error(message.toStdString()), m_message(message), m_gdsCode(gdsCode),
      m_connectionLost(connectionLost) {}

bool isHeldByAnotherCode(long code) {
    return code == gds::lock_conflict || code == gds::lock_timeout || code == gds::update_conflict ||
           code == gds::deadlock || code == gds::unique_key_violation || code == gds::no_dup;
}

bool isConnectionLossCode(long code) {
    switch (code) {
    case 335544324L: // bad_db_handle
    case 335544528L: // shutdown
    case 335544648L: // conn_lost
    case 335544721L: // network_error
    case 335544726L: // net_read_err
    case 335544727L: // net_write_err
    case 335544741L: // lost_db_connection
    case 335544856L: // att_shutdown
        return true;
    default:
        return false;
    }
}

QString operatorMessage(const std::exception& error) {
    const auto* db = dynamic_cast<const DbError*>(&error);
    if (!db) return QString::fromUtf8(error.what());
    const long code = db->gdsCode();
    if (code == 0 || dynamic_cast<const SaveConflict*>(db))
        return db->message(); // already the operator's words
    QString sentence;
    if (code == gds::update_conflict || code == gds::deadlock || code == gds::lock_conflict)
        sentence =
            QStringLiteral("Запись сейчас изменяет другой пользователь. Изменения не сохранены, повторите "
                           "попытку позже.");
    else if (code == gds::unique_key_violation || code == gds::no_dup)
        sentence = QStringLiteral("Такая запись уже есть в базе. Изменения не сохранены.");
    else if (db->connectionLost() || isConnectionLossCode(code))
        sentence = QStringLiteral("Связь с базой данных потеряна. Операция не выполнена.");
    else
        sentence = QStringLiteral("Ошибка базы данных. Операция не выполнена.");
    return sentence + QStringLiteral("\r\n\r\n") + db->message();
}

} // namespace vorlan::db
