#pragma once
// The talon card "Талон": a scanned talon's number, month, landfill and counterparty, shown without
// blocking; it frees itself when closed.

#include "talons/TalonCodes.h"

#include <QDialog>

class QLabel;
class QLineEdit;

namespace vorlan::session {
class TFDB;
}

namespace vorlan::talons {

class TTalonTKOForm : public QDialog {
    Q_OBJECT
public:
    explicit TTalonTKOForm(QWidget* parent = nullptr);

    // Fills the card from a talon read from its code, with the names from the data module's caches.
    void setTalon(const session::TFDB& fdb, const talons::TNewTalonData& talon);

private:
    QLineEdit* TalonEdit = nullptr;
    QLabel* MonthLabel = nullptr;
    QLineEdit* PoligonEdit = nullptr;
    QLineEdit* KontragentEdit = nullptr;
    QLabel* Image1 = nullptr;
};

// "mmmm yyyy" in Russian: the month's name in words and the year ("Март 2024").
QString TalonMonthText(const QDate& date);

} // namespace vorlan::talons
