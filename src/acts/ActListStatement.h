#pragma once
// The act register's list statement, built from the filter row and the current user.
#include "db/Statement.h"
#include "db/TableStatements.h"
#include "session/CurrentUser.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

namespace vorlan::acts {

using db::Statement;

// What the register's filter row holds.
struct ActFilter {
    QDate from, to;                                  // DT1, DT2 (both days inclusive)
    QString poligonList;                             // the landfill box's id list (GetSQLINstring)
    QString carrierList;                             // the carrier box's id list
    Qt::CheckState noCarrier = Qt::PartiallyChecked; // "для перевозчика" (OPTIONS bit 8)
    Qt::CheckState noPoligon = Qt::PartiallyChecked; // "для полигона" (OPTIONS bit 4)
    Qt::CheckState sorting = Qt::PartiallyChecked;   // "Сортировка" (IS_SORT)
    bool newDriver = false;                          // "Новый водитель"
    bool showDeleted = false;    // "Показать удаленные": deleted acts only
    bool matchingTalons = false; // "Совпадения по талонам"
    QList<int> tarifs;           // checked tariff codes
    QList<int> gpsStates;        // checked GPS_STATUS values
    QList<int> kestraItems;      // checked items of chkKestra, positions 1..8
    QString printFilter;         // the group print condition; when set it replaces every filter
    db::Params printParams;      // the values the group print condition binds
};

// The register's statements: the select of the list (first column IND), its refresh (":OLD_IND") and
// the act statements of ActStatements.h (a deletion records the user as the act's author).
// With `matchingTalons` the list holds only the acts that share a talon; when that list is empty, no
// act does and the window opens the list without the filter (it then adds no condition).
db::TableStatements RefreshAktListStatement(const ActFilter& filter, const session::TCurrentUser& user,
                                            bool subContractorVisible);

// The condition of the first three items of chkKestra: waiting (bits 2|4), sent (16|32), failed (128|256).
QString KestraStateCondition(const QList<int>& items, const QString& alias = QStringLiteral("D"));
// The export-list mask of items 4..8 (bits 1, 2, 4, 8, 16 in item order).
int KestraListMask(const QList<int>& items);

} // namespace vorlan::acts
