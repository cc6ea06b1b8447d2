#include "db/DbError.h"

namespace vorlan::db {

DbError::DbError(const QString& message, long gdsCode, bool connectionLost)
    : std::runtime_error(message.toStdString()), m_message(message), m_gdsCode(gdsCode),
      m_connectionLost(connectionLost) {}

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

} // namespace vorlan::db
