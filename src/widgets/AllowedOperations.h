#pragma once

#include <QFlags>
#include <QMetaObject>

namespace vorlan::widgets {

// What a data grid lets the user do with its rows.
enum class Operation {
    Insert = 0x1,
    Update = 0x2,
    Delete = 0x4,
};
Q_DECLARE_FLAGS(Operations, Operation)
Q_DECLARE_OPERATORS_FOR_FLAGS(Operations)

inline constexpr Operations kAllOperations =
    Operations(Operation::Insert) | Operation::Update | Operation::Delete;

// Implemented by the data grid so that rights entries can take operations away from it.
class IAllowedOperations {
public:
    virtual ~IAllowedOperations() = default;

    virtual Operations allowedOperations() const = 0;
    virtual void setAllowedOperations(Operations operations) = 0;

    // The meta-object of the class that implements this interface, e.g. DataGrid::staticMetaObject.
    // Rights codes 2 to 4 touch only an object whose own meta-object is this one: a class derived
    // from the grid (with its own Q_OBJECT) keeps its operations.
    virtual const QMetaObject& gridMetaObject() const = 0;
};

} // namespace vorlan::widgets
