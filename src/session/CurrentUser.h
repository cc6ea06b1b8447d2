#pragma once

#include "refdata/SelectionRecords.h"

#include <QString>

#include <cstdint>

namespace vorlan::session {

// The user logged in for this run; every window that limits data by user reads it.
struct TCurrentUser {
    int32_t IND = -1;
    QString USERNAME;
    QString HASH;
    uint8_t INTERFASEID = 0;
    QString RIGHTS;
    QString REALFIO;
    QString EMAIL;
    refdata::TSelectCARRIERS Carrier; // the user's own counterparty, _id > 0 when bound
    refdata::TSelectPoligon Poligon;  // the user's own landfill, _ID > 0 when bound
    QString POLIGON_FILTER;           // landfill ids separated by commas, or empty
    int32_t REGION = 0;               // 0 or less: all regions
};

} // namespace vorlan::session
