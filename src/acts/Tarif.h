#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace vorlan::acts {

// Tariff codes of acts and talons: 0 to 3 municipal, 4 to 7 industrial.
inline constexpr int TarifTKO = 0;
inline constexpr int TarifSvalki = 1;
inline constexpr int TarifNS = 2;
inline constexpr int TarifTail = 3;
inline constexpr int TarifPromKl3 = 4;
inline constexpr int TarifPromKl4 = 5;
inline constexpr int TarifPromKl5 = 6;
inline constexpr int TarifProm = 7;
inline constexpr int TarifCount = 8;

// Which tariffs AddTarif offers.
inline constexpr int TarifTypeAll = 0;
inline constexpr int TarifTypeMunicipal = 1;
inline constexpr int TarifTypeIndustrial = 2;

// Captions by code, 0 to 7.
const QStringList& TarifNames();
// Caption of a code, empty outside 0 to 7.
QString TarifName(int code);
bool IsIndustrialTarif(int code);
// The rights key whose presence hides the tariff ("tarif_prom.6" for all industrial codes).
QString TarifRightKey(int code);

// Receives one offered tariff: its caption and its code.
using TarifSink = std::function<void(const QString& caption, int code)>;

// Offers the tariffs of the group TarifType (0 all, 1 municipal, 2 industrial) that the rights do not hide,
// in code order.
void AddTarif(const TarifSink& list, int tarifType, const QString& rights);

// The condition that limits a statement to the tariffs the rights allow, e.g. " and (D.TARIF in (1,2,3)) ";
// empty when nothing is hidden, " and (D.TARIF in (-1)) " when everything is.
QString GetTarifSQL(const QString& rights, const QString& letter);

} // namespace vorlan::acts
