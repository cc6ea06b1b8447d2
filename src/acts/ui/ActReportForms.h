#pragma once
// The parameter windows of the act register's reports: the act reports (municipal, industrial, changes
// of acts), the monthly limit report and the route legitimacy report. Each fills its settings, checks
// them, loads the template and shows the preview; the template's queries select the rows.

#include "acts/ActReports.h"
#include "db/Statement.h"
#include "frame/WindowContext.h"
#include "refdata/ui/SelectBox.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace vorlan::reports {
class Report;
}
namespace vorlan::refdata {
class TCARRIERSSelectBox;
class TPoligonSelectBox;
} // namespace vorlan::refdata
namespace vorlan::widgets {
class DateBox;
class TCheckedComboBox;
} // namespace vorlan::widgets

namespace vorlan::acts {

// A box whose find button opens the list dialog over a statement of names; it keeps the chosen
// names as shown and as SQL string literals (null when nothing is chosen).
class NameListBox : public refdata::TSelectBox {
    Q_OBJECT
public:
    NameListBox(session::TFDB& fdb, db::Statement names, QWidget* parent = nullptr);
    QString SelectedStrings() const { return m_names; }
    QString SelectedStringsSql() const { return m_sql; }
    void setSelection(const QString& names, const QString& sql);
    void clear_all() override;

protected:
    void FindButtonClick() override;

private:
    session::TFDB& m_fdb;
    db::Statement m_statement;
    QString m_names, m_sql;
};

// A carrier-bound user reports on (and prints) their own carrier's acts only: the carrier box holds
// that carrier and is hidden with its caption.
void fixCarrier(const session::TFDB& fdb, refdata::TCARRIERSSelectBox* box, QLabel* label);

// Loads the template in force today, sets the variables, prepares and previews it; a missing template
// or a failed preparation is shown in a message box. The report is kept by the caller.
bool showActReport(const frame::WindowContext& context, reports::Report& report, const QString& key,
                   const ReportVariables& variables, QWidget* parent);

class TReportFrm : public QDialog {
    Q_OBJECT
public:
    explicit TReportFrm(const frame::WindowContext& context, QWidget* parent = nullptr);
    ~TReportFrm() override;

    // The window's choices as the report logic reads them.
    ActReportSettings settings() const;
    ActReportKind kind() const { return m_kind; }
    // The handler of both build buttons: form kReportForm1 or kReportForm2.
    void Button2Click(int form);
    reports::Report& report() { return *m_report; }
    // The period the window opens with (the register's).
    void presetPeriod(const QDate& from, const QDate& to);

protected:
    TReportFrm(const frame::WindowContext& context, QWidget* parent, ActReportKind kind);

private:
    widgets::DateBox* m_dt1 = nullptr;
    widgets::DateBox* m_dt2 = nullptr;
    refdata::TPoligonSelectBox* m_poligonBox = nullptr;
    refdata::TCARRIERSSelectBox* m_kontragentBox = nullptr;
    QLabel* m_kontragentLabel = nullptr;
    QSpinBox* m_talonFrom = nullptr;
    QSpinBox* m_talonTo = nullptr;
    QLineEdit* m_numAct = nullptr;
    QComboBox* m_massBoxBox = nullptr;
    QComboBox* m_groupBox = nullptr;
    QComboBox* m_sortBox = nullptr;
    QComboBox* m_noPoligon = nullptr;
    QComboBox* m_noCarrier = nullptr;
    widgets::TCheckedComboBox* m_gpsStatus = nullptr;
    widgets::TCheckedComboBox* m_tarifs = nullptr;         // municipal and change reports
    refdata::TSpravochikSelectBox* m_wasteTypes = nullptr; // industrial report: waste types
    QCheckBox* m_checkBox1 = nullptr;
    QCheckBox* m_checkBox2 = nullptr;
    QCheckBox* m_checkBox3 = nullptr;
    QCheckBox* m_checkBox4 = nullptr;
    QCheckBox* m_checkBox5 = nullptr;
    QCheckBox* m_checkBox6 = nullptr;
    QCheckBox* m_checkBox7 = nullptr;
    QCheckBox* m_itsHistory = nullptr;                  // change report
    refdata::TSpravochikSelectBox* m_userBox = nullptr; // change report
    QPushButton* m_button1 = nullptr;                   // "Форма №2"
    QPushButton* m_button2 = nullptr;                   // "Построить"
    NameListBox* m_gosNomer = nullptr;
    NameListBox* m_fio = nullptr;

    void build();
    void FormShow();
    void groupBoxChange();
    void chooseWasteTypes();
    void chooseUsers();

    frame::WindowContext m_context;
    ActReportKind m_kind;
    std::unique_ptr<reports::Report> m_report;
};

class TReportFrmProm : public TReportFrm {
    Q_OBJECT
public:
    explicit TReportFrmProm(const frame::WindowContext& context, QWidget* parent = nullptr);
};

class TReportFrmIzmAct : public TReportFrm {
    Q_OBJECT
public:
    explicit TReportFrmIzmAct(const frame::WindowContext& context, QWidget* parent = nullptr);
};

class TfmReportLimit : public QDialog {
    Q_OBJECT
public:
    explicit TfmReportLimit(const frame::WindowContext& context, QWidget* parent = nullptr);
    ~TfmReportLimit() override;

    LimitReportSettings settings() const;
    void Button1Click();
    reports::Report& report() { return *m_report; }
    // The period the window opens with (the register's).
    void presetPeriod(const QDate& from, const QDate& to);

private:
    widgets::DateBox* m_dt1 = nullptr;
    widgets::DateBox* m_dt2 = nullptr;
    refdata::TPoligonSelectBox* m_poligonBox = nullptr;
    refdata::TCARRIERSSelectBox* m_kontragentBox = nullptr;
    QPushButton* m_button1 = nullptr;

    frame::WindowContext m_context;
    std::unique_ptr<reports::Report> m_report;
};

class TReportLegitimateRoute : public QDialog {
    Q_OBJECT
public:
    explicit TReportLegitimateRoute(const frame::WindowContext& context, QWidget* parent = nullptr);
    ~TReportLegitimateRoute() override;

    LegitimateRouteSettings settings() const;
    void Button1Click();
    reports::Report& report() { return *m_report; }
    // The period the window opens with (the register's).
    void presetPeriod(const QDate& from, const QDate& to);

protected:
    void showEvent(QShowEvent* event) override;

private:
    widgets::DateBox* m_dt1 = nullptr;
    widgets::DateBox* m_dt2 = nullptr;
    refdata::TPoligonSelectBox* m_poligonBox = nullptr;
    refdata::TCARRIERSSelectBox* m_kontragentBox = nullptr;
    QLabel* m_kontragentLabel = nullptr;
    QComboBox* m_srok = nullptr;
    QCheckBox* m_checkBox1 = nullptr;
    QCheckBox* m_checkBox2 = nullptr;
    QComboBox* m_comboBox2 = nullptr;
    QLabel* m_label5 = nullptr; // "мин."
    QCheckBox* m_checkBox3 = nullptr;
    QPushButton* m_button1 = nullptr;

    void CheckBox2Click();

    frame::WindowContext m_context;
    std::unique_ptr<reports::Report> m_report;
};

// The act register's report menu: item index (0 "Отчет по актам", 1 "Отчет по изменениям актов",
// 2 "Отчет по нелегитимным рейсам ", 3 "Отчет по лимитам", 4 "Отчет по актам (ПРОМ)") opens its window
// modally over the period; a carrier's representative gets nothing but the limit report.
void openActReportWindow(int item, const frame::WindowContext& context, const QDate& from, const QDate& to,
                         QWidget* parent);
// The captions of the menu, in item order.
const QStringList& actReportMenuItems();

} // namespace vorlan::acts
