#pragma once
// Which value types the data layer and the grids treat as whole numbers.

#include <QMetaType>

namespace vorlan::db {

inline bool isIntegerType(int metaTypeId) {
    switch (metaTypeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::UChar:
    case QMetaType::SChar:
        return true;
    default:
        return false;
    }
}

} // namespace vorlan::db
