/*
 * Builds the data layer's exception and turns it into the text an operator is shown. The
 * constructor keeps the server's whole status vector, so hasCode can find a cause the server names
 * after a general first code. Two classifiers sort single codes into connection loss and conflicts
 * with another transaction. operatorMessage picks a sentence by checking connection loss first,
 * then an ordered table of error kinds, then a general fallback, and appends the server's own
 * text. Messages without a server code, and save conflicts, are passed through unchanged.
 */
#include "db/DbError.h"

#include "db/SaveCheck.h"

namespace vorlan::db {

DbError::DbError(const QString& message, long gdsCode, bool connectionLost, QList<long> statusCodes)
    : std::runtime_error(message.toStdString()), m_message(message), m_gdsCode(gdsCode),
      m_connectionLost(connectionLost), m_statusCodes(std::move(statusCodes)) {
    // Keeps hasCode working for errors built with a code but no vector: DbError(msg,
    // gds::deadlock) still answers true for hasCode(gds::deadlock).
    if (m_statusCodes.isEmpty() && gdsCode != 0) m_statusCodes.append(gdsCode);
}

bool DbError::hasCode(long code) const {
    // A code of 0 never counts as present, even if the list happens to hold it.
    return code != 0 && m_statusCodes.contains(code);
}

bool isHeldByAnotherCode(long code) {
    return code == gds::lock_conflict || code == gds::lock_timeout || code == gds::update_conflict ||
           code == gds::deadlock || code == gds::unique_key_violation || code == gds::no_dup;
}

bool isConnectionLossCode(long code) {
    // Looks only at the one code it is given; sentenceOf passes gdsCode, the first code of the
    // vector.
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

namespace {

// The operator's sentence of a kind of server error: the first kind whose code the status vector
// holds wins, so the order goes from the specific to the general.
struct ErrorKind {
    QList<long> codes;
    const char* sentence;
};

// Built once on first use. Order matters: lock_timeout stands before the group holding
// lock_conflict, so a vector with both gets the time-out sentence.
const QList<ErrorKind>& errorKinds() {
    static const QList<ErrorKind> kinds = {
        {{gds::lock_timeout},
         "Запись слишком долго занята другим пользователем, ожидание прервано. Изменения не сохранены, "
         "повторите попытку позже."},
        {{gds::update_conflict, gds::deadlock, gds::lock_conflict},
         "Запись сейчас изменяет другой пользователь. Изменения не сохранены, повторите попытку позже."},
        {{gds::unique_key_violation, gds::no_dup},
         "Такая запись уже есть в базе. Изменения не сохранены: проверьте введенные данные."},
        {{gds::string_truncation},
         "Текст длиннее, чем допускает поле базы данных. Изменения не сохранены: сократите текст и "
         "повторите."},
        {{gds::numeric_out_of_range, gds::arith_except},
         "Число слишком велико для поля базы данных или вычисление недопустимо. Операция не выполнена: "
         "проверьте введенные значения и повторите."},
        {{gds::not_valid},
         "Не заполнено обязательное поле или его значение недопустимо. Изменения не сохранены: заполните "
         "поле и повторите."},
        {{gds::check_constraint},
         "Значение не прошло проверку базы данных. Изменения не сохранены: исправьте значение и "
         "повторите."},
        {{gds::foreign_key},
         "Запись связана с другими данными базы. Изменения не сохранены: сначала измените или удалите "
         "связанные записи."},
        {{gds::dsql_too_many_values},
         "Выбрано слишком много значений для одного запроса. Операция не выполнена: уменьшите список и "
         "повторите."},
    };
    return kinds;
}

QString sentenceOf(const DbError& error) {
    // Checked before the table, so a lost connection, whether flagged or only present as the first
    // code, wins over any other code in the vector.
    if (error.connectionLost() || isConnectionLossCode(error.gdsCode()))
        return QStringLiteral("Связь с базой данных потеряна. Операция не выполнена: проверьте сеть и "
                              "повторите попытку.");
    // The outer loop runs over kinds, so the table's order decides, not the order of codes in the
    // vector: [arith_except, string_truncation] gives the string-truncation sentence, because that
    // kind comes earlier.
    for (const ErrorKind& kind : errorKinds())
        for (const long code : kind.codes)
            if (error.hasCode(code)) return QString::fromUtf8(kind.sentence);
    return QStringLiteral("Ошибка базы данных. Операция не выполнена: повторите попытку, а если ошибка "
                          "повторится, сообщите администратору.");
}

} // namespace

QString operatorMessage(const std::exception& error) {
    const auto* db = dynamic_cast<const DbError*>(&error);
    if (!db) return QString::fromUtf8(error.what());
    // Code 0 marks a message the program wrote itself; a SaveConflict's message is likewise shown
    // as it stands.
    if (db->gdsCode() == 0 || dynamic_cast<const SaveConflict*>(db))
        return db->message(); // already the operator's words
    return sentenceOf(*db) + QStringLiteral("\r\n\r\n") + db->message();
}

} // namespace vorlan::db
