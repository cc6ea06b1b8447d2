/*
 * Builds the FKKO list statements and moves a waste type between the list's current row and a
 * WasteType. wasteTypeOf and wasteTypeProblem share isHazardClass, so a class outside 3 to 5 is
 * dropped when a row is read and refused when a type is checked.
 */
#include "refdata/WasteTypes.h"

#include "db/DataSet.h"

#include <QRegularExpression>

namespace vorlan::refdata {

namespace {

// Shared by the select and the refresh, which differ only in their where line.
const QString kSelectLine = QStringLiteral("SELECT IND,FNAME,CODFKKO,CLASSOP FROM FKKO ");

bool isHazardClass(int value) {
    return value >= 3 && value <= 5;
}

} // namespace

db::TableStatements wasteTypeStatements() {
    db::TableStatements s;
    s.select = {kSelectLine + QStringLiteral("\r\n where (IND>=0)"), {}};
    s.refresh = kSelectLine + QStringLiteral("\r\n where IND=:IND");
    s.update =
        QStringLiteral("Update FKKO set\r\nFNAME=:FNAME,CODFKKO=:CODFKKO,CLASSOP=:CLASSOP where ind=:ind");
    s.insert = QStringLiteral(
        "INSERT INTO FKKO (FNAME,CODFKKO,CLASSOP) VALUES (:FNAME,:CODFKKO,:CLASSOP) REtURNING IND;");
    s.remove = QStringLiteral("DELETE FROM FKKO where ind=:ind");
    return s;
}

QStringList hazardClasses() {
    return {QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")};
}

WasteType wasteTypeOf(const db::DataSet& list) {
    WasteType t;
    t.name = list.fieldValue(QStringLiteral("FNAME")).toString();
    t.code = list.fieldValue(QStringLiteral("CODFKKO")).toString();
    bool ok = false;
    const int stored = list.fieldValue(QStringLiteral("CLASSOP")).toInt(&ok);
    if (ok && isHazardClass(stored)) t.hazardClass = stored;
    return t;
}

void writeWasteType(db::DataSet& list, const WasteType& type) {
    list.setFieldValue(QStringLiteral("FNAME"), type.name);
    list.setFieldValue(QStringLiteral("CODFKKO"), type.code);
    list.setFieldValue(QStringLiteral("CLASSOP"),
                       type.hazardClass ? QVariant(*type.hazardClass) : QVariant());
}

QString wasteTypeProblem(const WasteType& type) {
    static const QRegularExpression digits(QStringLiteral("^[0-9]*$"));
    // The class is checked first, so a type that has no class and also an overlong name reports
    // the missing class.
    if (!type.hazardClass || !isHazardClass(*type.hazardClass))
        return QStringLiteral("Укажите класс опасности.");
    if (type.name.size() > kWasteTypeNameLength)
        return QStringLiteral("Наименование длиннее %1 знаков.").arg(kWasteTypeNameLength);
    // The pattern allows zero digits, so an empty code passes, while "12a" or a 12-digit code is
    // refused.
    if (type.code.size() > kWasteTypeCodeLength || !digits.match(type.code).hasMatch())
        return QStringLiteral("Код ФККО — не более %1 цифр.").arg(kWasteTypeCodeLength);
    return {};
}

} // namespace vorlan::refdata
