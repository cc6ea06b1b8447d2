#pragma once
// The group-print parameter window of the act register: it chooses the acts of a group job and
// builds their condition; "Распечатать все" closes it with 1, "Копирование Свалок" with 12.
#include "acts/GroupPrint.h"
#include "frame/WindowContext.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace vorlan::refdata {
class TCARRIERSSelectBox;
class TPoligonSelectBox;
} // namespace vorlan::refdata
namespace vorlan::widgets {
class DateBox;
class TCheckedComboBox;
} // namespace vorlan::widgets

namespace vorlan::acts {

class NameListBox;

class TGPrintForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int kResultPrint = 1;
    static constexpr int kResultCopy = 12;

    explicit TGPrintForm(const frame::WindowContext& context, QWidget* parent = nullptr);

    // The window's choices as the condition builder reads them.
    GroupPrintSettings settings() const;
    // The value of the chosen "Форма акта" entry.
    int printForm() const;
    // Builds `Filter`, counts its acts, asks and closes with `result` on Yes.
    void confirm(int result);
    // Opens on the register's period; renumbering is offered when allowed; a register that shows
    // deleted acts prints them at most (neither renumbered nor copied).
    void presetFor(const QDate& from, const QDate& to, bool renumberAllowed, bool deletedActsShown);
    // Renumbering was offered and ticked.
    bool renumberChosen() const;

    db::Statement Filter;     // the condition of the chosen acts, without "Where"
    bool deletedActs = false; // the register shows deleted acts: the group is of those

    widgets::DateBox* DT1 = nullptr;
    widgets::DateBox* DT2 = nullptr;
    refdata::TPoligonSelectBox* PoligonBox = nullptr;
    refdata::TCARRIERSSelectBox* KontragentBox = nullptr;
    QLabel* KontragentLabel = nullptr;
    QSpinBox* TalonFrom = nullptr; // shown only: talon numbers enter no condition
    QSpinBox* TalonTo = nullptr;
    NameListBox* GOS_NOMER = nullptr;
    NameListBox* FIO = nullptr;
    QComboBox* GARBAGE_SOURCE = nullptr;
    QComboBox* NoPoligon = nullptr;
    QComboBox* NoCarrier = nullptr;
    widgets::TCheckedComboBox* GPSStatus = nullptr;
    widgets::TCheckedComboBox* TARIF = nullptr;
    QCheckBox* CheckBox4 = nullptr;
    QComboBox* PrintForm = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QPushButton* Button2 = nullptr; // "Распечатать все"
    QPushButton* Button1 = nullptr; // "Копирование Свалок"

private:
    frame::WindowContext m_context;
};

} // namespace vorlan::acts
