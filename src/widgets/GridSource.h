#pragma once
// The rows a DataGrid shows. The grid sorts and filters on top of the source's own order, so a source
// only lists its rows, gives their values and takes edits.

#include "db/CellValue.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace vorlan::db {
class DataSet;
}

namespace vorlan::widgets {

class GridSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual int rowCount() const = 0;
    virtual QStringList fieldNames() const = 0;
    // Case-insensitive; -1 when missing.
    virtual int fieldIndex(const QString& name) const = 0;
    virtual QVariant value(int row, int field) const = 0;
    // Every row's value of a field in one pass (sorting and filtering read whole columns), a block
    // of rows at a time: `visit` gets the cells of rows firstRow, firstRow + 1, ... and returns false
    // to stop. Each cell gives the same value as value() and is valid only during the call. The
    // default reads value() row by row; a source that keeps its rows in a stored form gives them in
    // that form.
    using CellVisitor = std::function<bool(int firstRow, const db::CellValue* cells, int count)>;
    virtual void readColumn(int field, const CellVisitor& visit) const;

    virtual int currentRow() const = 0;
    // Moving to another row posts a pending edit (which may throw).
    virtual void setCurrentRow(int row) = 0;

    // Editing: the row becomes current and holds the new value until it is posted.
    virtual void setValue(int row, int field, const QVariant& value) = 0;
    virtual bool isEditing() const = 0;
    // The current row is a new one that has not been posted yet.
    virtual bool isInserting() const = 0;
    virtual void post() = 0;
    virtual void cancel() = 0;
    // A new empty row at the end, current and being inserted.
    virtual void append() = 0;
    virtual void deleteRow(int row) = 0;

signals:
    void reset();
    void rowChanged(int row);
    void rowInserted(int row);
    void rowRemoved(int row);
    void currentChanged(int row);
};

// A DataSet as a grid source: its rows in the data set's own order.
class DataSetSource : public GridSource {
    Q_OBJECT
public:
    explicit DataSetSource(db::DataSet& data, QObject* parent = nullptr);

    db::DataSet& dataSet() const;

    int rowCount() const override;
    QStringList fieldNames() const override;
    int fieldIndex(const QString& name) const override;
    QVariant value(int row, int field) const override;
    void readColumn(int field, const CellVisitor& visit) const override;
    int currentRow() const override;
    void setCurrentRow(int row) override;
    void setValue(int row, int field, const QVariant& value) override;
    bool isEditing() const override;
    bool isInserting() const override;
    void post() override;
    void cancel() override;
    void append() override;
    void deleteRow(int row) override;

private:
    QPointer<db::DataSet> m_data;
};

} // namespace vorlan::widgets
