/*
 * Fills a loaded talon report from the database. The issue's talons from..to are read with
 * printTalonsStatement into an in-memory data set registered as "Report". The report then gets its
 * name from talonReportName and its date, landfill and counterparty variables, plus either the
 * tariff or the three waste-class lines. The returned count is the number of rows read.
 */
#include "talons/issue/PrintTalons.h"

#include "db/Query.h"
#include "reports/engine/DataSource.h"
#include "reports/engine/Report.h"
#include "session/TFDB.h"

#include <QDateTime>

namespace vorlan::talons {

int setTalonsReport(session::TFDB& fdb, reports::Report& report, const TalonIssue& issue, int from, int to,
                    bool industrial, const TalonPrintTexts& texts) {
    auto talons = std::make_shared<reports::MemoryDataSource>(QStringList{"DATAKEY", "TALON"});
    int count = 0;
    fdb.read(printTalonsStatement(issue, from, to, industrial), [&](const db::Query& q) {
        talons->addRow({q.value(0), q.value(1)});
        ++count;
    });
    report.setDataSource(QStringLiteral("Report"), talons);
    report.setDocumentName(talonReportName(from, to));
    report.setVariable(QStringLiteral("DT"), QDateTime(issue.dtBeg, QTime(0, 0)));
    report.setVariable(QStringLiteral("DTEND"), QDateTime(issue.dtEnd, QTime(0, 0)));
    report.setVariable(QStringLiteral("POLIGON"), texts.poligon);
    report.setVariable(QStringLiteral("KANTRAGENT"), texts.kantragent);
    if (industrial) {
        // Relies on othodLines giving at least three lines, which become OTHOD1..OTHOD3.
        const QStringList lines = othodLines(issue.klassOthod);
        for (int i = 0; i < 3; ++i)
            report.setVariable(QStringLiteral("OTHOD%1").arg(i + 1), lines[i]);
    } else {
        report.setVariable(QStringLiteral("TARIF"), texts.tarif);
    }
    return count;
}

} // namespace vorlan::talons
