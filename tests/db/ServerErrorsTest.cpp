// The errors operators meet, raised by a real database: each reaches the operator with its Russian
// sentence first and the server's text after it.
#include "support/TestDatabase.h"

#include "db/DbError.h"
#include "db/Query.h"
#include "db/Transaction.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace vorlan;
using namespace vorlan::db;
using vorlan::testing::ScratchDatabase;

namespace {

// All tests of the suite share one scratch database. SetUpTestSuite creates it and its two tables
// once, and TearDownTestSuite frees it.
class ServerErrorsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        scratch = new ScratchDatabase("servererrors", false);
        Database& db = *scratch->db;
        // P provides the length, range, not-null and check failures, and C's reference to P
        // provides the missing-link failure. The single committed row with ID 1 is what the
        // taken-key case and the held-row case collide with.
        db.executeImmediate("create table P (ID integer not null primary key, PLATE varchar(20) not null, "
                            "QTY numeric(4,1) check (QTY >= 0))");
        db.executeImmediate(
            "create table C (ID integer not null primary key, P_ID integer references P(ID))");
        Transaction tx(db, TransactionMode::ReadCommittedWriteNoWait);
        Query(db, tx, "insert into P (ID,PLATE,QTY) values (1,'А123ВС27',1)").execute();
        tx.commit();
    }
    static void TearDownTestSuite() {
        delete scratch;
        scratch = nullptr;
    }
    static Database& db() { return *scratch->db; }
    // Runs `sql` with `params` in a change transaction of its own and returns the error it raises.
    static std::optional<DbError> failureOf(const QString& sql, const Params& params = {}) {
        Transaction tx(db(), TransactionMode::ReadCommittedWriteNoWait);
        Query q(db(), tx, sql);
        for (const auto& [name, value] : params)
            q.bind(name, value);
        try {
            q.execute();
            // Rows are drained so that an error raised while fetching, and not only one raised on
            // execute, is also returned.
            while (q.next()) {
            }
        } catch (const DbError& e) {
            return e;
        }
        // No error was raised, so the caller's ASSERT_TRUE on has_value fails for this case.
        return std::nullopt;
    }
    static ScratchDatabase* scratch;
};
ScratchDatabase* ServerErrorsTest::scratch = nullptr;

// Builds the text "0,1,...,count-1". With 1501 values, the IN list goes one past the 1500-value
// limit the case describes.
QString longList(int count) {
    QStringList ids;
    for (int i = 0; i < count; ++i)
        ids << QString::number(i);
    return ids.join(u',');
}

} // namespace

TEST_F(ServerErrorsTest, EachFailureOpensWithWhatHappenedInRussian) {
    struct Case {
        const char* name;
        std::function<std::optional<DbError>()> raise;
        const char* sentence;
    };
    // Wraps a statement into a deferred raiser, so each case runs inside the loop under its own
    // SCOPED_TRACE.
    const auto run = [](const QString& sql, const Params& params = {}) {
        return [sql, params] { return failureOf(sql, params); };
    };
    // A row another connection changed and has not committed: a no-wait change of it fails at once.
    const auto heldByAnother = [] {
        // A second connection updates row 1 and keeps that change uncommitted while holder lives.
        // failureOf's no-wait update of the same row therefore fails immediately instead of
        // waiting.
        Database other(scratch->params);
        other.open();
        Transaction holder(other, TransactionMode::ReadCommittedWriteNoWait);
        Query(other, holder, "update P set QTY=2 where ID=1").execute();
        return failureOf("update P set QTY=3 where ID=1");
    };
    // Sizes are chosen against P's columns: the plate literal is 25 characters for a varchar(20),
    // 123456 does not fit numeric(4,1), the insert omits the not-null PLATE, -1 fails QTY >= 0,
    // and P has no row 99.
    const QList<Case> cases = {
        {"a 25-character plate into a 20-character column",
         run("insert into P (ID,PLATE) values (2,:PLATE)",
             {{"PLATE", QStringLiteral("А123ВС27А123ВС27А123ВС27Х")}}),
         "Текст длиннее, чем допускает поле базы данных."},
        {"a number too large for its column", run("update P set QTY=123456 where ID=1"),
         "Число слишком велико для поля базы данных"},
        {"no value for a required column", run("insert into P (ID) values (3)"),
         "Не заполнено обязательное поле"},
        {"a value the check refuses", run("update P set QTY=-1 where ID=1"),
         "Значение не прошло проверку базы данных."},
        {"a link to a missing row", run("insert into C (ID,P_ID) values (1,99)"),
         "Запись связана с другими данными базы."},
        {"a key that is taken", run("insert into P (ID,PLATE) values (1,'В456ОР27')"),
         "Такая запись уже есть в базе."},
        {"more than 1500 values in one IN list",
         run("select count(*) from P where ID in (" + longList(1501) + ")"),
         "Выбрано слишком много значений для одного запроса."},
        {"a row another user holds", heldByAnother,
         "Запись сейчас изменяет другой пользователь. Изменения не сохранены"},
        {"anything else", run("select NO_SUCH_COLUMN from P"), "Ошибка базы данных. Операция не выполнена"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<DbError> error = c.raise();
        ASSERT_TRUE(error.has_value());
        // The message the operator sees must open with the case's Russian sentence and end with a
        // blank line (\r\n\r\n) followed by the server's own message.
        const QString shown = operatorMessage(*error);
        // Only the opening is compared, so anything load adds after the sentence, ahead of the
        // server text, is not pinned by this test.
        EXPECT_TRUE(shown.startsWith(QString::fromUtf8(c.sentence))) << shown.toStdString();
        EXPECT_TRUE(shown.endsWith(QStringLiteral("\r\n\r\n") + error->message())) << shown.toStdString();
    }
}
