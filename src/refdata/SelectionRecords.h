#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>

namespace vorlan::refdata {

using IdList = QList<int>;

// Raised when a text that should hold decimal identifiers holds something else.
class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Parses "1,2,3" into identifiers. Blanks around an item are allowed; an empty or
// non-decimal item throws ConversionError.
IdList ParseIdList(const QString& text);

// The selection as an SQL identifier list: without a list the id itself when it is 0 or more,
// with a list its non-negative elements joined by ",". Empty when nothing usable is selected.
QString GetSQLINstring(const std::optional<int>& id, const std::optional<IdList>& list);

// What a counterparty selection box or choice dialog holds.
struct TSelectCARRIERS {
    std::optional<int> _id;
    QString Name;
    std::optional<IdList> multiselectarray;

    QString GetSQLINstring() const { return refdata::GetSQLINstring(_id, multiselectarray); }
    // A blank text leaves the selection unchanged.
    void SetMultiselectFromString(const QString& s);
};

// What a landfill selection box or choice dialog holds.
struct TSelectPoligon {
    std::optional<int> _ID;
    std::optional<IdList> multiselectarray;
    QString Poligonname;

    QString GetSQLINstring() const { return refdata::GetSQLINstring(_ID, multiselectarray); }
    // A blank text drops the list.
    void SetMultiSelectFromString(const QString& s);
    bool Kod_in_Multiselect(int k) const;
};

// What a waste source selection box or choice dialog holds.
struct TSelectGarbageSource {
    std::optional<int> _id;
    QString Name;
    std::optional<IdList> multiselectarray;

    QString GetSQLINstring() const { return refdata::GetSQLINstring(_id, multiselectarray); }
    // A blank text leaves the selection unchanged.
    void SetMultiselectFromString(const QString& s);
};

} // namespace vorlan::refdata
