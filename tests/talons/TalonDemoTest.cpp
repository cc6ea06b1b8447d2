// The talons of the demo database as the journals and the range detail show them.
#include "support/DemoSession.h"

#include "talons/issue/TalonIssue.h"

#include "db/Query.h"

#include <gtest/gtest.h>

using namespace vorlan;
using namespace vorlan::talons;

namespace {

class TalonDemoTest : public vorlan::testing::DemoSessionTest<TalonDemoTest> {
public:
    static constexpr char kDemoName[] = "talondemo";
    static constexpr int kDemoActs = 1500;
};

// Every municipal group shows its three runs, and across the groups the range detail flags talons used
// by their code (FLAG1) and talons whose number was entered by hand (FLAG2).
TEST_F(TalonDemoTest, JournalRangesAndDetailFlags) {
    const QDate today = QDate::currentDate();
    const TalonJournalFilter filter{QDate(today.year(), today.month(), 1).addMonths(-1), today, {}, {}};
    QList<TalonRange> ranges;
    m_fdb->read(talonsTkoListStatement(filter, m_fdb->CurrentUser), [&](const db::Query& q) {
        ranges.append({q.value(QStringLiteral("FDATE")).toDate(), q.value(QStringLiteral("POLIGON")).toInt(),
                       q.value(QStringLiteral("CARRIER")).toInt(), q.value(QStringLiteral("MINN")).toInt(),
                       q.value(QStringLiteral("MAXN")).toInt()});
    });
    ASSERT_FALSE(ranges.isEmpty());
    ASSERT_EQ(ranges.size() % 3, 0);
    int scannedByCode = 0, byNumber = 0;
    for (const TalonRange& r : ranges) {
        EXPECT_TRUE((r.minN == 1 && r.maxN == 7) || (r.minN == 9 && r.maxN == 13) ||
                    (r.minN == 15 && r.maxN == 20))
            << r.minN << "-" << r.maxN;
        int rows = 0;
        m_fdb->read(listAktInDetailStatement(r), [&](const db::Query& q) {
            ++rows;
            if (q.value(2).toInt() == 1)
                ++scannedByCode;
            else if (q.value(3).toInt() == 1)
                ++byNumber;
        });
        EXPECT_EQ(rows, r.maxN - r.minN + 1);
    }
    EXPECT_GT(scannedByCode, 0);
    EXPECT_GT(byNumber, 0);

    // The acts scanned from talons carry the talons' codes and numbers.
    int mismatched = -1;
    m_fdb->read({QStringLiteral("select count(*) from SCAN_DATA S join TALONS T on T.DATAKEY=S.DATAKEY "
                                "where S.TALON<>T.TALON or S.CARRIER<>T.CARRIER or S.POLIGON<>T.POLIGON"),
                 {}},
                [&](const db::Query& q) { mismatched = q.value(0).toInt(); });
    EXPECT_EQ(mismatched, 0);
}

// Industrial talons run one number per landfill, region and year and carry their waste types.
TEST_F(TalonDemoTest, IndustrialTalonsNumberedPerLandfill) {
    int duplicates = -1;
    m_fdb->read({QStringLiteral(
                     "select count(*) from (select POLIGON, REGION, extract(year from FDATE_END) as Y, NOMER "
                     "from TALONS where TARIF=7 group by 1,2,3,4 having count(*)>1)"),
                 {}},
                [&](const db::Query& q) { duplicates = q.value(0).toInt(); });
    EXPECT_EQ(duplicates, 0);
    int checked = 0;
    m_fdb->read({QStringLiteral("select FKKO_LIST from TALONS where TARIF=7"), {}}, [&](const db::Query& q) {
        EXPECT_FALSE(fkkoListIds(q.value(0).toString()).isEmpty());
        ++checked;
    });
    EXPECT_GT(checked, 0);
}

} // namespace
