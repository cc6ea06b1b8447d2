#pragma once
// "Диапазон талонов": each talon of a range with its use in acts (scanned by its code, or entered by
// its number), real deletion of a talon and the export of the list.
#include "frame/WindowContext.h"
#include "talons/issue/TalonIssue.h"

#include <QDialog>

#include <memory>

class QAbstractButton;
class QLabel;
class QPainter;
class QRect;

namespace vorlan::db {
class DataSet;
}
namespace vorlan::widgets {
class DataGrid;
}

namespace vorlan::talons {

// The two squares of the first column: green when the talon's code was scanned (FLAG1), red when it
// was not but its number was entered by hand (FLAG2); an unfilled square shows its border only.
void paintTalonFlags(QPainter& painter, const QRect& cell, bool flag1, bool flag2);

class TListAktInDetailForm : public QDialog {
    Q_OBJECT

public:
    TListAktInDetailForm(const frame::WindowContext& context, const TalonRange& range,
                         QWidget* parent = nullptr);
    ~TListAktInDetailForm() override;

    widgets::DataGrid* grid() const { return DBGridEh1; }
    db::DataSet& list() const { return *m_list; }
    void RefreshList();
    // Ctrl+Delete: asks, then deletes the current talon for good.
    void deleteCurrentTalon();
    // The heading over the list: the range's month, carrier and landfill by name.
    void setHeading(const QDate& month, const QString& carrierName, const QString& poligonName);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* m_label1 = nullptr; // "Месяц m.yyyy"
    QLabel* m_label2 = nullptr; // "Перевозчик ..."
    QLabel* m_label3 = nullptr; // "Полигон ..."

    session::TFDB& m_fdb;
    TalonRange m_range;
    std::unique_ptr<db::DataSet> m_list;
    widgets::DataGrid* DBGridEh1 = nullptr;
    QAbstractButton* ExportButton = nullptr;
};

} // namespace vorlan::talons
