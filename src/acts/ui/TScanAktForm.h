#pragma once
// The act register "Акты": the acts of a period under the filters along the top, the source, flags,
// GPS and dispatch state of each at a glance, and the commands that work on the listed acts. It reads
// a scanner's input typed into any of its controls.

#include "acts/ActListStatement.h"
#include "acts/ScannerCapture.h"
#include "acts/ui/RegisterCommands.h"
#include "frame/WindowContext.h"

#include <QWidget>

#include <memory>
#include <optional>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QMenu;
class QMdiArea;
class QMdiSubWindow;

namespace vorlan::db {
class DataSet;
} // namespace vorlan::db
namespace vorlan::session {
class TFDB;
}

namespace vorlan::refdata {
class TCARRIERSSelectBox;
class TPoligonSelectBox;
} // namespace vorlan::refdata

namespace vorlan::reports {
class Report;
class TemplateStore;
} // namespace vorlan::reports

namespace vorlan::widgets {
class DataGrid;
class DateBox;
class TCheckedComboBox;
} // namespace vorlan::widgets

namespace vorlan::talons {
class TTalonTKOForm;
}

namespace vorlan::acts {

class TAkt_Form;
struct ActRecord;
using talons::TTalonTKOForm;

class TScanAktForm : public QWidget {
    Q_OBJECT
public:
    explicit TScanAktForm(const frame::WindowContext& context, QWidget* parent = nullptr);
    ~TScanAktForm() override;

    // The dispatch filter ("KESTRA") is shown where the main menu shows the dispatch command.
    void setDispatchShown(bool shown);

    // Builds the list statement from the filters and reopens the list.
    void RefreshAktList();
    // The filters as they stand.
    ActFilter currentFilter() const;
    // The list behind the grid.
    db::DataSet& acts() const { return *m_acts; }
    // Makes the list's row `row` the current act and reads it again (after a command changed it).
    void reloadAct(int row);
    widgets::DataGrid* grid() const { return DBGridEh1; }
    // The rows of the list the grid shows (its filter row applied), in the order shown.
    QList<int> listedRows() const;
    // The session the register works in.
    session::TFDB& fdb() const { return m_fdb; }

    // Soft deletion of the current act after the question (Ctrl+Delete); refused to a carrier's
    // representative and where the rights take deletion away from the grid.
    void DeleteCurrentAkt();
    bool mayDeleteActs() const;

    // Act commands: entry by hand and editing of the current act through the act card.
    void ManualEntry();
    void EditCurrentAkt();
    // Stores a new act from a key (INFAFROM = source), or on confirmation updates the act with the same
    // key. False when nothing was stored.
    bool InsertAktFromKey(const talons::TKeyData& key, int source);
    // Stores the key's values into the current act.
    bool UpdateAktFromKey(const talons::TKeyData& key);
    // Inserts a copy of the current act and opens it in the card.
    void CopyAkt();
    // The code of the vehicle's card for that landfill and carrier, else the current date-time as text.
    QString FindCardQRCode(const QString& gos, int poligon, int carrier);
    // A scanned act or talon in its card (not modal; frees itself when closed).
    TAkt_Form* ShowAktCard(const talons::TKeyData& key);
    TTalonTKOForm* ShowTalonCard(const talons::TKeyData& key);
    // Sets the column of the current cell (or `column`) of every listed act to the current act's value.
    void AlignColumn(int column = -1);

    // The current act's change history and record information, each in a window of its own.
    void ShowHistory();
    void ShowRecordInfo();

    // Dispatch of the listed acts: one row each in the landfills' queue (at most 250, after the
    // question), and the marking for KESTRA with its history rows (the list is reopened after it).
    void SendAktsToPoligon();
    void MarkAktsForDispatch();
    // Whether this register is the one the main menu's commands act on: the active child of its area,
    // or shown when it has no area.
    bool isActiveRegister() const;

    // The group command: the first click chooses the acts and the job, the second runs the job over
    // the listed acts.
    void SpeedButton1Click();
    // The job the first click chose, while the register lists its acts.
    const std::optional<GroupJob>& groupJob() const { return m_groupJob; }
    // Gives the chosen job up: the register returns to its own filters.
    void dropGroupJob();

    bool super_edit = false;
    ScannerCapture scanner; // PlanPerehvat and globalstring

    // The last scanned code read and what the register took it for.
    struct ScanResult {
        ScannedCode kind = ScannedCode::Nothing;
        talons::TKeyData key;
    };
    const ScanResult& lastScan() const { return m_lastScan; }

signals:
    // A scanned code was read; the cards that show it are opened by the act card.
    void codeScanned(acts::ScannedCode kind, const talons::TKeyData& key);
    // Whether a register is the active child of the main window's area now; false when this one closes.
    void registerActiveChanged(bool active);
    // The register is closing.
    void registerClosed();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override; // scanner capture and Ctrl+Delete

private:
    // The job the group command chose; while set, its condition replaces every filter.
    std::optional<GroupJob> m_groupJob;
    // Whether the database holds what storing an act needs; if not, says so.
    bool actSchemaReady();
    widgets::DateBox* DT1 = nullptr;
    widgets::DateBox* DT2 = nullptr;
    refdata::TPoligonSelectBox* PoligonBox = nullptr;
    refdata::TCARRIERSSelectBox* KontragentBox = nullptr;
    QLabel* KontragentLabel = nullptr;
    widgets::TCheckedComboBox* GPSStatus = nullptr;
    widgets::TCheckedComboBox* TARIF = nullptr;
    QCheckBox* chk_NoPoligon = nullptr;
    QCheckBox* chk_NoCarrier = nullptr;
    QCheckBox* CheckBox4 = nullptr;
    QLabel* KestraLabel = nullptr;
    widgets::TCheckedComboBox* chkKestra = nullptr;
    QCheckBox* chk_NewFIO = nullptr;
    QCheckBox* chk_ShowDeleted = nullptr;
    QCheckBox* chk_Dublicate = nullptr;
    QAbstractButton* Button3 = nullptr;      // entry of an act by hand
    QAbstractButton* SpeedButton2 = nullptr; // editing of the current act
    QAbstractButton* InfoButton = nullptr;
    QAbstractButton* HistoryButton = nullptr;
    QAbstractButton* SpeedButton1 = nullptr; // group print, renumbering, copying of dump acts
    QAbstractButton* Button2 = nullptr;      // export of the grid
    QAbstractButton* SpeedButton4 = nullptr; // reports menu
    QMenu* ReportsMenu = nullptr;
    QMenu* TitleMenu = nullptr; // "Сровнять столбец" on the titles of alignable columns

    void buildFilters(QWidget* panel);
    void buildButtons(QWidget* panel);
    void buildGrid();
    void connectFilters();
    void FormShow();
    void openActList(const ActFilter& filter, const QString& busyText);
    bool openMatchingTalons(const ActFilter& filter);
    void onScanned();
    void onColumnMoved(int column, int toVisual);
    void onRowDoubleClicked(int row, int column);
    void onTitleMenu(int column, const QPoint& globalPos);
    void onSubWindowActivated(QMdiSubWindow* window);
    bool ownsKeyEvent(QObject* watched) const;
    void printCard(TAkt_Form& card, int form);

    frame::WindowContext m_context;
    session::TFDB& m_fdb;
    std::unique_ptr<db::DataSet> m_acts;
    widgets::DataGrid* DBGridEh1 = nullptr;
    ScanResult m_lastScan;
    bool m_shown = false; // the list opens with the window
    bool m_refreshing = false;
    int m_titleMenuColumn = -1;
    std::unique_ptr<reports::Report> m_report; // the report component the card prints with
};

} // namespace vorlan::acts
