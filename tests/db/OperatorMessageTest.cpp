// What an operator reads of a failed database operation: a Russian sentence chosen by the codes of the
// server's status vector, then the server's own text.
#include "db/DbError.h"
#include "db/SaveCheck.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace vorlan::db;

namespace {

constexpr long kDsqlError = 335544569L;       // "Dynamic SQL Error"
constexpr long kSqlErr = 335544436L;          // "SQL error code = ..."
constexpr long kFieldUnknown = 335544578L;    // "Column unknown"
constexpr long kConcurrentTx = 335544878L;    // "concurrent transaction number is ..."
constexpr long kTruncLimits = 335544915L;     // "expected length ..., actual ..."
constexpr long kNetworkError = 335544721L;    // "Unable to complete network request to host"
constexpr long kIntegerOverflow = 335544779L; // "Integer overflow. The result of an integer operation ..."

// The operator's part of a message: everything before the server's text.
QString operatorPart(const QString& message, const QString& server) {
    return message.left(message.size() - server.size());
}

} // namespace

TEST(OperatorMessage, EachKindOfServerErrorOpensWithItsRussianSentence) {
    struct Case {
        const char* name;
        QList<long> codes; // the status vector's codes in the server's order
        bool connectionLost;
        const char* sentence;
    };
    const Case cases[] = {
        {"no-wait update conflict",
         {gds::deadlock, gds::update_conflict, kConcurrentTx},
         false,
         "Запись сейчас изменяет другой пользователь."},
        {"lock conflict",
         {gds::lock_conflict, gds::deadlock},
         false,
         "Запись сейчас изменяет другой пользователь."},
        {"lock time-out",
         {gds::lock_timeout, gds::update_conflict, kConcurrentTx},
         false,
         "Запись слишком долго занята другим пользователем"},
        {"primary or unique key",
         {gds::unique_key_violation, 335544382L},
         false,
         "Такая запись уже есть в базе."},
        {"duplicate in a unique index", {gds::no_dup}, false, "Такая запись уже есть в базе."},
        {"string truncation",
         {gds::arith_except, gds::string_truncation, kTruncLimits},
         false,
         "Текст длиннее, чем допускает поле базы данных."},
        {"numeric out of range",
         {gds::arith_except, gds::numeric_out_of_range},
         false,
         "Число слишком велико для поля базы данных"},
        {"arithmetic overflow",
         {gds::arith_except, kIntegerOverflow},
         false,
         "Число слишком велико для поля базы данных"},
        {"null in a required column", {gds::not_valid}, false, "Не заполнено обязательное поле"},
        {"check constraint", {gds::check_constraint}, false, "Значение не прошло проверку базы данных."},
        {"foreign key", {gds::foreign_key}, false, "Запись связана с другими данными базы."},
        {"too many values in an IN list",
         {kDsqlError, kSqlErr, gds::dsql_too_many_values},
         false,
         "Выбрано слишком много значений для одного запроса."},
        {"network error", {kNetworkError}, true, "Связь с базой данных потеряна."},
        {"connection marked lost by a later code",
         {gds::io_error, kNetworkError},
         true,
         "Связь с базой данных потеряна."},
        {"anything else",
         {kDsqlError, kSqlErr, kFieldUnknown},
         false,
         "Ошибка базы данных. Операция не выполнена"},
    };
    const QString server = QStringLiteral("first server line\nsecond server line");
    const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString shown = operatorMessage(DbError(server, c.codes.first(), c.connectionLost, c.codes));
        EXPECT_TRUE(shown.startsWith(QString::fromUtf8(c.sentence))) << shown.toStdString();
        EXPECT_TRUE(shown.endsWith(QStringLiteral("\r\n\r\n") + server)) << shown.toStdString();
        const QString own = operatorPart(shown, server);
        EXPECT_FALSE(own.contains(latin)) << "the operator's part is Russian: " << own.toStdString();
        // What to do comes with what happened.
        EXPECT_TRUE(own.contains(QStringLiteral("повтор")) || own.contains(QStringLiteral("провер")) ||
                    own.contains(QStringLiteral("сократите")) || own.contains(QStringLiteral("заполните")) ||
                    own.contains(QStringLiteral("уменьшите")) || own.contains(QStringLiteral("исправьте")) ||
                    own.contains(QStringLiteral("сначала")))
            << own.toStdString();
    }
}

// A code found only further down the status vector still decides the sentence.
TEST(OperatorMessage, CodesBehindTheFirstAreLookedAt) {
    const DbError error(QStringLiteral("text"), gds::arith_except, false,
                        {gds::arith_except, gds::string_truncation, kTruncLimits});
    EXPECT_EQ(error.gdsCode(), gds::arith_except);
    EXPECT_TRUE(error.hasCode(gds::string_truncation));
    EXPECT_FALSE(error.hasCode(gds::numeric_out_of_range));
    EXPECT_FALSE(error.hasCode(0));
    // Without a list, the one code stands for the vector.
    EXPECT_TRUE(DbError(QStringLiteral("text"), gds::deadlock).hasCode(gds::deadlock));
}

TEST(OperatorMessage, TheProgramsOwnWordsStayAsTheyAre) {
    const QString own = QStringLiteral("Нет текущей записи");
    EXPECT_EQ(operatorMessage(DbError(own)), own);
    EXPECT_EQ(operatorMessage(std::runtime_error("Акты полигона «Север» сейчас перенумеровывает")),
              QStringLiteral("Акты полигона «Север» сейчас перенумеровывает"));
    const SaveConflict locked(SaveConflict::Kind::Locked, gds::deadlock);
    EXPECT_EQ(operatorMessage(locked), SaveConflict::messageOf(SaveConflict::Kind::Locked));
}
