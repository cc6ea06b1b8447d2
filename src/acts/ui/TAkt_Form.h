#pragma once
// The act card: one dialog for entering an act by hand, editing the current act, showing an act read
// from a scanned code, and printing the act shown. Only its tagged controls (the comment and the waste
// source with their captions, and the main button) stay enabled for a user without "super_edit.7".

#include "acts/AktCardLogic.h"
#include "frame/WindowContext.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace vorlan::session {
class TFDB;
}
namespace vorlan::refdata {
class TCARRIERSSelectBox;
class TGarbageSourceSelectBox;
class TPoligonSelectBox;
class TSpravochikSelectBox;
} // namespace vorlan::refdata
namespace vorlan::widgets {
class DateBox;
}

namespace vorlan::acts {

class TAkt_Form : public QDialog {
    Q_OBJECT
public:
    // The card's results besides Rejected (closed).
    enum Result { Ok = QDialog::Accepted, Copy = 2 };
    enum class Picture { Act, Talon };

    explicit TAkt_Form(const frame::WindowContext& context, QWidget* parent = nullptr);

    // The main button runs ValidateAkt and closes the card with Ok when it passes.
    void setMainButton(const QString& caption, bool validates);
    void setPicture(Picture picture);
    // Talon, act number, driver, plate, gross and tare editable; date, carrier and landfill enabled.
    void setWeighingEditable(bool on);
    void setMonthVisible(bool on);

    void GetUsersList(int poligonId);
    void SetSmallError();
    bool CheckGosNomer();
    bool ValidateAkt();
    void RestrictToTagged();

    // The card's values as they stand, and filling the card from values.
    AktCardValues values() const;
    void setValues(const AktCardValues& values);
    // The chosen operator by id (nothing chosen when absent).
    void selectOperator(const QVariant& id);

    // A new act entered by hand: weighed `now`, in `region`.
    void startEntry(const QDateTime& now, int region);
    // A stored act: its values, its landfill with the landfill's operators, its operator and region,
    // its code and scales (which the card prints and keeps); the driver in red when he is new.
    void showAct(const ActRecord& act);
    // The code of the act shown (empty for a new one).
    const QString& dataKey() const { return m_dataKey; }
    // The operator's entries back over a card that shows the act again.
    void restoreEntries(const AktCardValues& entries);
    // What a scanned code read: talon, parties, plate, driver, masses, number and time.
    void showKey(const talons::TKeyData& key);
    // The act as the card prints it: its values, key, scales, operator and landfill name.
    ActRecord printedAct() const;

signals:
    // The print button (form 0: chosen by the act's date) after the card passed ValidateAkt.
    void printRequested(int form);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int m_vesyId = 0;
    QString m_dataKey;
    QString m_oldPoligonName;
    QLabel* Label6 = nullptr;
    QLabel* Image1 = nullptr;
    QLineEdit* TalonEdit = nullptr;
    QLabel* Label19 = nullptr;
    QLabel* Label21 = nullptr;
    refdata::TPoligonSelectBox* PoligonBox = nullptr;
    refdata::TSpravochikSelectBox* RegionBox = nullptr;
    QLineEdit* AKT_NUM = nullptr;
    widgets::DateBox* DT = nullptr;
    refdata::TGarbageSourceSelectBox* GARBAGE_SOURCE = nullptr;
    refdata::TCARRIERSSelectBox* KontragentBox = nullptr;
    QLineEdit* FIO = nullptr;
    QComboBox* cb_Operator = nullptr;
    QLineEdit* GOS_NOMER = nullptr;
    QComboBox* TARIF = nullptr;
    QSpinBox* Brutto = nullptr;
    QSpinBox* Tara = nullptr;
    QCheckBox* SortBox1 = nullptr;
    QCheckBox* chk_NoCarrier = nullptr;
    QCheckBox* chk_NoPoligon = nullptr;
    QPlainTextEdit* Txt_Info = nullptr;
    QToolButton* PrintAkt = nullptr;
    QPushButton* CopyButton = nullptr;
    QPushButton* Button1 = nullptr;

    void build();
    void buildControls();
    void buildLayout();
    void connectControls();
    void FormShow(); // the rights applied: only tagged controls stay enabled without super_edit
    QLabel* caption(const QString& text, bool tagged = false);
    void CopyButtonClick();
    void Button1Click();
    void printClicked(int form);
    QList<QWidget*> controls() const;

    session::TFDB& m_fdb;
    QList<QLabel*> m_captions;
    bool m_validates = false;
};

} // namespace vorlan::acts
