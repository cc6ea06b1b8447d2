// Who stored a record last and when: the statement refuses what the program does not know, and the
// lookup against a demo database.
#include "support/DemoSession.h"

#include "session/RecordInfo.h"

#include <gtest/gtest.h>

using namespace vorlan;
using namespace vorlan::session;

// The table name comes only from the program's list; the identifier is a bound whole number.
TEST(RecordInfoStatement, TakesKnownTablesAndWholeNumbers) {
    struct Case {
        const char* table;
        const char* id;
        bool made;
    };
    const Case cases[] = {
        {"SCAN_DATA", "42", true},
        {"scan_data", " 42 ", true},
        {"SCAN_DATA_HISTORY", "7", true},
        {"USERS", "1", true},
        {"SCAN_DATA", "42 or 1=1", false},
        {"SCAN_DATA", "abc", false},
        {"SCAN_DATA", "4.2", false},
        {"SCAN_DATA F, USERS", "1", false},
        {"TALONS", "1", false}, // keeps no edit time
        {"", "1", false},
    };
    for (const Case& c : cases) {
        const std::optional<db::Statement> s =
            RecordInfoStatement(QString::fromUtf8(c.table), QString::fromUtf8(c.id));
        EXPECT_EQ(s.has_value(), c.made) << c.table << " " << c.id;
        if (!s) continue;
        ASSERT_EQ(s->params.size(), 1);
        EXPECT_EQ(s->params.first().second.toLongLong(), QString::fromUtf8(c.id).trimmed().toLongLong());
        EXPECT_EQ(s->sql.contains(QStringLiteral("F.Editdate")),
                  !QString::fromUtf8(c.table).contains("_HISTORY"))
            << c.table;
    }
}

namespace {

class RecordInfoTest : public vorlan::testing::DemoSessionTest<RecordInfoTest> {
public:
    static constexpr char kDemoName[] = "recinfo";
    static constexpr int kDemoActs = 20;

protected:
    qint64 actOf(const QVariant& user) {
        m_fdb->execEdit(
            QStringLiteral("insert into SCAN_DATA (FDATETIME, GOS_NOMER, POLIGON, CARRIER, REGION, USERID, "
                           "DATAKEY) values (current_timestamp, 'А003АА63', 1, 1, 63, :U, :K)"),
            {{"U", user}, {"K", QStringLiteral("XINFO-%1").arg(++m_keys)}});
        return m_fdb->readValue({QStringLiteral("select max(IND) from SCAN_DATA"), {}}).toLongLong();
    }

    int m_keys = 0;
};

} // namespace

TEST_F(RecordInfoTest, AuthorAndTimeOfARecord) {
    const qint64 byAdmin = actOf(1);
    const QDateTime stored =
        m_fdb->readValue({QStringLiteral("select EDITDATE from SCAN_DATA where IND=:I"), {{"I", byAdmin}}})
            .toDateTime();
    const std::optional<RecordInfo> info =
        ReadRecordInfo(*m_fdb, QStringLiteral("SCAN_DATA"), QString::number(byAdmin));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->EDITDATE, stored.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
    EXPECT_EQ(info->USERNAME, QStringLiteral("admin"));
    EXPECT_EQ(info->ID, QString::number(byAdmin));

    // A history row keeps no edit time of its own to show.
    const qint64 history =
        m_fdb
            ->readValue(
                {QStringLiteral("select max(IND) from SCAN_DATA_HISTORY where SCANIND=:I"), {{"I", byAdmin}}})
            .toLongLong();
    const std::optional<RecordInfo> row =
        ReadRecordInfo(*m_fdb, QStringLiteral("SCAN_DATA_HISTORY"), QString::number(history));
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->EDITDATE.isEmpty());
    EXPECT_EQ(row->USERNAME, QStringLiteral("admin"));
}

// A record no user stored (author 0 or none), one that does not exist, and a refused request read as
// not found.
TEST_F(RecordInfoTest, NotFound) {
    struct Case {
        const char* name;
        QString table;
        QString id;
    };
    const Case cases[] = {
        {"author 0", QStringLiteral("SCAN_DATA"), QString::number(actOf(0))},
        {"no author", QStringLiteral("SCAN_DATA"), QString::number(actOf(QVariant()))},
        {"no such record", QStringLiteral("SCAN_DATA"), QStringLiteral("999999999")},
        {"not a number", QStringLiteral("SCAN_DATA"), QStringLiteral("1) or (1=1")},
        {"unknown table", QStringLiteral("AVTO_LOG"), QStringLiteral("1")},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(ReadRecordInfo(*m_fdb, c.table, c.id)) << c.name;
}
