#pragma once
// The dialog "Редактирование" of one vehicle of the registry: plate, tariff, counterparty, up to four
// landfills, validity, the RFID card number (typed, or read by a card scanner) and the external lists.

#include "vehicles/VehicleRules.h"

#include <QDate>
#include <QDialog>

#include <array>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vorlan::widgets {
class DateBox;
class TCheckedComboBox;
} // namespace vorlan::widgets

namespace vorlan::refdata {
class IPoligonInterface;
class TCARRIERSSelectBox;
class TPoligonSelectBox;
} // namespace vorlan::refdata

namespace vorlan::vehicles {

struct ReestrRow;

using refdata::IPoligonInterface;
using refdata::TCARRIERSSelectBox;
using refdata::TPoligonSelectBox;

// What the dialog gives back after "OK".
struct ReestrEditResult {
    std::optional<int> carrier;
    std::array<std::optional<int>, 4> poligons;
    int tarif = 0;
    QString gosNomer;           // as typed
    std::optional<qint64> rfid; // null when "RFID" is empty
    QDate begin;                // "Действует С"
    QDate end;                  // "ПО"
    int kestraMask = 0;
};

class TFReestrEdit : public QDialog {
    Q_OBJECT

public:
    // `selection`: the choices of the boxes; `rights`: the user's rights string (the tariffs
    // offered); `userRegion`: the region shown for a new vehicle (the list "KESTRA" is hidden for
    // users of region 27).
    TFReestrEdit(IPoligonInterface* selection, const QString& rights, int userRegion,
                 QWidget* parent = nullptr);
    ~TFReestrEdit() override;

    // Presets: a tariff code (the first item stays when the code is not offered), the ticks of the
    // lists from their bits.
    void setTarif(int code);
    // The region shown (an edited vehicle shows its own).
    void setRegion(int region);
    void setKestraMask(int mask);
    // A vehicle of the registry: its counterparty, landfills, validity, plate, region, card number,
    // tariff and lists.
    void showVehicle(const ReestrRow& row);
    int kestraMask() const;

    ReestrEditResult result() const;

    // "OK": checks the fields in order, shows the first failure and stays open, else accepts.
    void OkButtonClick();
    // A finished scanner capture.
    void ScannedText(const QString& captured);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override; // the scanner watch

private:
    QLineEdit* Region = nullptr;
    QLineEdit* GOSNOMER = nullptr;
    QComboBox* TarifBox = nullptr;
    TCARRIERSSelectBox* KontragentBox = nullptr;
    std::array<TPoligonSelectBox*, 4> PoligonBox{};
    widgets::DateBox* DT2 = nullptr; // start
    widgets::DateBox* DT1 = nullptr; // end
    QLineEdit* RFID = nullptr;
    QLabel* RFIDPicture = nullptr;
    QLabel* KestraLabel = nullptr;
    widgets::TCheckedComboBox* chkKestra = nullptr;
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;

    void watchKeyboard();
    void showPlateValid(bool valid);

    CardScanCapture m_scanner;
};

} // namespace vorlan::vehicles
