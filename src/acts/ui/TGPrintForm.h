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

    // The condition of the chosen acts, without "Where", as `confirm` built it.
    const db::Statement& filter() const { return m_filter; }

private:
    db::Statement m_filter;
    bool m_deletedActs = false; // the register shows deleted acts: the group is of those
    NameListBox* m_gosNomer = nullptr;
    NameListBox* m_fio = nullptr;
    widgets::DateBox* m_dt1 = nullptr;
    widgets::DateBox* m_dt2 = nullptr;
    refdata::TPoligonSelectBox* m_poligonBox = nullptr;
    refdata::TCARRIERSSelectBox* m_kontragentBox = nullptr;
    QLabel* m_kontragentLabel = nullptr;
    QSpinBox* m_talonFrom = nullptr; // shown only: talon numbers enter no condition
    QSpinBox* m_talonTo = nullptr;
    QComboBox* m_garbageSource = nullptr;
    QComboBox* m_noPoligon = nullptr;
    QComboBox* m_noCarrier = nullptr;
    widgets::TCheckedComboBox* m_gpsStatus = nullptr;
    widgets::TCheckedComboBox* m_tarifs = nullptr;
    QCheckBox* m_checkBox4 = nullptr;
    QComboBox* m_printForm = nullptr;
    QCheckBox* m_checkBox1 = nullptr;
    QPushButton* m_button2 = nullptr; // "Распечатать все"
    QPushButton* m_button1 = nullptr; // "Копирование Свалок"

    frame::WindowContext m_context;
};

} // namespace vorlan::acts
