/*
 * Implements the act register: a filter panel, a command bar and a read-only grid over one DataSet
 * of acts, plus scanner capture. Filter changes go through RefreshAktList, which builds an
 * ActFilter from the controls and any pending group job, then reopens the data set under a busy
 * notice. A key filter on the whole application watches keys aimed at this window: Ctrl+Delete
 * deletes the current act, and the scanner object collects keystrokes until a code completes,
 * which onScanned turns into a card and, when allowed, a stored act. Entry, editing, copying and
 * group printing all work on that same data set.
 */
#include "acts/ui/TScanAktForm.h"

#include "frame/CommandBar.h"
#include "frame/FormControls.h"
#include "frame/WindowFrame.h"

#include "access/RightsString.h"
#include "access/ui/ApplyRights.h"
#include "acts/ActCodes.h"
#include "acts/ActCommands.h"
#include "acts/ActRecord.h"
#include "acts/ActStatements.h"
#include "acts/Tarif.h"
#include "acts/ui/ActGrid.h"
#include "acts/ui/ActReportForms.h"
#include "acts/ui/RegisterCommands.h"
#include "acts/ui/ShowMeasureAkt.h"
#include "acts/ui/TAkt_Form.h"
#include "acts/ui/TDocHistoryform.h"
#include "acts/ui/TRecInfo.h"
#include "db/DataSet.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "refdata/Domain.h"
#include "refdata/ui/GarbageSelectBox.h"
#include "reports/ProgramReport.h"
#include "reports/engine/Report.h"
#include "session/GridLayoutStore.h"
#include "session/TFDB.h"
#include "talons/DecodeError.h"
#include "talons/ui/TTalonTKOForm.h"
#include "widgets/BusyNotice.h"
#include "widgets/CheckedComboBox.h"
#include "widgets/DataGrid.h"
#include "widgets/DateBox.h"
#include "widgets/DialogRunner.h"
#include "widgets/DridToExcel.h"
#include "widgets/FlowLayout.h"
#include "widgets/MessageBox.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace vorlan::acts {

namespace {

// Number passed to KeepGridLayout, under which this grid's column arrangement is kept.
constexpr int kLayoutNumber = 1;

// Captions of the dispatch list. Each item's value is its index plus one, so the first caption has
// value 1 and the eighth has value 8.
const char* const kKestraItems[] = {
    "необходимо отправить",        "отправлено удачно", "отправлено с ошибкой", "Список для отправки номер 1",
    "Список для отправки номер 2", "Список для BORVIN", "Список Предбоевой",    "Список Боевой",
};

// Two-state boxes start unchecked; tristate boxes start in the grayed state.
QCheckBox* checkBox(QWidget* parent, const char* name, const QString& caption, bool tristate) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    box->setTristate(tristate);
    if (tristate) box->setCheckState(Qt::PartiallyChecked); // grayed: either value, no condition
    return box;
}

widgets::DateBox* dateBox(QWidget* parent, const char* name, const QDate& date) {
    auto* edit = new widgets::DateBox(date, parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

// A multi-choice list whose empty value is "<ВСЕ>", with a minimum width so that the flow layout
// does not squeeze it.
widgets::TCheckedComboBox* checkedList(QWidget* parent, const char* name) {
    auto* list = new widgets::TCheckedComboBox(parent);
    list->setObjectName(QLatin1String(name));
    list->setEmptyValue(QStringLiteral("<ВСЕ>"));
    list->setMinimumWidth(150);
    return list;
}

// One group of the filter row: a widget of its own, so that the row can wrap between groups.
QWidget* addGroup(QWidget* panel, QLayout* content, bool growing = false) {
    // Zero margins on the content leave the spacing between groups to the flow layout alone.
    auto* group = new QWidget(panel);
    content->setContentsMargins(0, 0, 0, 0);
    group->setLayout(content);
    if (growing) group->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    panel->layout()->addWidget(group);
    return group;
}

// Builds parallel id and name lists, index for index, for the grid's lookup columns. Regions come
// from the cached list, or from RegionList when the cache is empty.
ActGridLists listsOf(const session::TFDB& fdb) {
    ActGridLists lists;
    for (const auto& source : fdb.GarbageSourceCach) {
        lists.garbageSourceIds << QString::number(source.id);
        lists.garbageSourceNames << source.name;
    }
    const refdata::arraySpravochnik& regions =
        fdb.RegionCach.isEmpty() ? refdata::RegionList() : fdb.RegionCach;
    for (const auto& region : regions) {
        lists.regionIds << QString::number(region.id);
        lists.regionNames << region.name;
    }
    return lists;
}

} // namespace

// The act data set works with the session's select transaction for reading and its edit
// transaction for changes.
TScanAktForm::TScanAktForm(const frame::WindowContext& context, QWidget* parent)
    : QWidget(parent), m_context(context), m_fdb(context.fdb),
      m_acts(std::make_unique<db::DataSet>(m_fdb.database(), m_fdb.SelectTransaction(),
                                           m_fdb.EditTransaction())) {
    setObjectName(QStringLiteral("ScanAktForm"));
    setWindowTitle(QStringLiteral("Акты"));
    setFocusPolicy(Qt::ClickFocus); // takes the focus from the controls while a scanner types
    const session::TCurrentUser& user = m_fdb.CurrentUser;

    // The filters and the command buttons wrap onto a second line in a narrow window.
    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("FilterPanel"));
    auto* topLayout = new widgets::FlowLayout(top);
    topLayout->setContentsMargins(4, 4, 4, 0);
    // Both builders add to the flow panel in this order, so the filter groups come first and the
    // command bar wraps last.
    buildFilters(top);
    buildButtons(top);
    buildGrid();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(top);
    layout->addWidget(DBGridEh1, 1);

    frame::KeepGridLayout(*this, *DBGridEh1, m_fdb, kLayoutNumber); // the user's arrangement of the columns
    SetActDisplayRules(*DBGridEh1);
    refdata::SetPoligonInterface(*this, context.selection);
    // The dispatch controls start hidden. currentFilter still reads chkKestra whenever the user's
    // region has dispatch, whether or not the list is visible.
    setDispatchShown(false);

    // super_edit allows editing acts that carry KEY_PART2 and changing the weighing data of acts
    // that came from a database.
    super_edit = access::HasRight(user.RIGHTS, QLatin1String(access::KeySuperEdit));

    // A user tied to a carrier gets no carrier filter. The box is disabled and hidden, but
    // currentFilter still reads its initial all-chosen selection.
    if (user.Carrier._id.value_or(0) > 0) {
        KontragentBox->setEnabled(false);
        KontragentBox->hide();
        KontragentLabel->hide();
    }
    AddTarif([this](const QString& caption, int code) { TARIF->AddInteger(caption, code); }, TarifTypeAll,
             user.RIGHTS);
    // The first tariff the user may see starts checked, so the list opens filtered to it rather
    // than to all tariffs.
    if (TARIF->Count() > 0) TARIF->SetChecked(0, true);
    for (int status : GpsFilterStatuses())
        GPSStatus->AddInteger(GpsStatusCaption(status), status);

    // Every row posted through this data set gets the current user's IND in USERID.
    m_acts->beforePost = [this](db::DataSet& data) {
        data.setFieldValue(QStringLiteral("USERID"), m_fdb.CurrentUser.IND);
    };
    connectFilters();
    // FormShow runs on the first show, after the rights are applied. It sets m_shown, and until
    // then RefreshAktList does nothing, so the filter connections made just above cannot open the
    // list during construction.
    frame::ApplyRightsOnFirstShow(*this, m_fdb, QStringLiteral("ScanAktForm"), [this] { FormShow(); });
    // The filter sees the keys of every widget in the application; ownsKeyEvent narrows it to this
    // window. The destructor removes it.
    qApp->installEventFilter(this);
}

void TScanAktForm::setDispatchShown(bool shown) {
    KestraLabel->setVisible(shown);
    chkKestra->setVisible(shown);
}

TScanAktForm::~TScanAktForm() {
    // Removing the filter here stops the application from calling into the destroyed window.
    qApp->removeEventFilter(this);
}

void TScanAktForm::buildFilters(QWidget* panel) {
    // The period runs from the first to the last day of the current month; in February of a leap
    // year, for example, that is the 1st to the 29th.
    const QDate today = QDate::currentDate();
    const QDate first(today.year(), today.month(), 1);
    DT1 = dateBox(panel, "DT1", first);
    DT2 = dateBox(panel, "DT2", first.addMonths(1).addDays(-1));
    auto* dates = new QGridLayout;
    dates->addWidget(new QLabel(QStringLiteral("с"), panel), 0, 0);
    dates->addWidget(DT1, 0, 1);
    dates->addWidget(new QLabel(QStringLiteral("по"), panel), 1, 0);
    dates->addWidget(DT2, 1, 1);
    addGroup(panel, dates);

    using frame::controls::kAllChosen;
    using frame::controls::selectBox;
    // Both select boxes start with everything chosen, which puts no landfill or carrier condition
    // on the list.
    PoligonBox = selectBox<refdata::TPoligonSelectBox>(panel, "PoligonBox", kAllChosen, 0);
    KontragentBox = selectBox<refdata::TCARRIERSSelectBox>(panel, "KontragentBox", kAllChosen, 0);
    KontragentLabel = new QLabel(QStringLiteral("По перевозчику"), panel);
    KontragentLabel->setObjectName(QStringLiteral("KontragentLabel"));
    auto* boxes = new QGridLayout;
    boxes->addWidget(new QLabel(QStringLiteral("По полигону"), panel), 0, 0);
    boxes->addWidget(PoligonBox, 0, 1);
    boxes->addWidget(KontragentLabel, 1, 0);
    boxes->addWidget(KontragentBox, 1, 1);
    boxes->setColumnMinimumWidth(1, 200);
    addGroup(panel, boxes, true);

    GPSStatus = checkedList(panel, "GPSStatus");
    TARIF = checkedList(panel, "TARIF");
    auto* lists = new QGridLayout;
    lists->addWidget(new QLabel(QStringLiteral("Трек"), panel), 0, 0);
    lists->addWidget(GPSStatus, 0, 1);
    lists->addWidget(new QLabel(QStringLiteral("Тариф"), panel), 1, 0);
    lists->addWidget(TARIF, 1, 1);
    addGroup(panel, lists);

    chk_NoPoligon = checkBox(panel, "chk_NoPoligon", QStringLiteral("для полигона"), true);
    chk_NoCarrier = checkBox(panel, "chk_NoCarrier", QStringLiteral("для перевозчика"), true);
    auto* notCounted = new QVBoxLayout;
    notCounted->setSpacing(0);
    notCounted->addWidget(new QLabel(QStringLiteral("Не учтено"), panel));
    notCounted->addWidget(chk_NoPoligon);
    notCounted->addWidget(chk_NoCarrier);
    addGroup(panel, notCounted);

    // The sorting box is tristate, so grayed means no condition. The new-driver box has only two
    // states and adds a condition only when it is ticked.
    CheckBox4 = checkBox(panel, "CheckBox4", QStringLiteral("Сортировка"), true);
    chk_NewFIO = checkBox(panel, "chk_NewFIO", QStringLiteral("Новый водитель"), false);
    auto* flags = new QVBoxLayout;
    flags->setSpacing(0);
    flags->addWidget(CheckBox4);
    flags->addWidget(chk_NewFIO);
    addGroup(panel, flags);

    KestraLabel = new QLabel(QStringLiteral("KESTRA"), panel);
    KestraLabel->setObjectName(QStringLiteral("KestraLabel"));
    chkKestra = checkedList(panel, "chkKestra");
    // The value i + 1 is what checkedItemValues returns for the caption at index i.
    for (int i = 0; i < int(std::size(kKestraItems)); ++i)
        chkKestra->AddInteger(QString::fromUtf8(kKestraItems[i]), i + 1);
    auto* kestra = new QVBoxLayout;
    kestra->setSpacing(0);
    kestra->addWidget(KestraLabel);
    kestra->addWidget(chkKestra);
    addGroup(panel, kestra);

    // Shown only by the rights.
    chk_ShowDeleted = checkBox(panel, "chk_ShowDeleted", QStringLiteral("Показать удаленные"), false);
    chk_Dublicate = checkBox(panel, "chk_Dublicate", QStringLiteral("Совпадения по талонам"), false);
    // Both start hidden; only the rights applied on first show can reveal them.
    chk_ShowDeleted->hide();
    chk_Dublicate->hide();
    auto* special = new QVBoxLayout;
    special->setSpacing(0);
    special->addWidget(chk_ShowDeleted);
    special->addWidget(chk_Dublicate);
    addGroup(panel, special);
}

void TScanAktForm::buildButtons(QWidget* panel) {
    auto* bar = new frame::CommandBar(panel, frame::CommandBar::Style::Pictures);
    bar->setObjectName(QStringLiteral("CommandButtons"));
    bar->layout()->setSpacing(0);
    Button3 = bar->add(frame::Command::Add, "Button3", QStringLiteral("Ввод акта вручную"));
    SpeedButton2 = bar->add(frame::Command::Edit, "SpeedButton2", QStringLiteral("Редактирование акта"));
    InfoButton =
        bar->addButton("InfoButton", QStringLiteral("Информация о записи"), QStyle::SP_MessageBoxInformation);
    HistoryButton = bar->addButton("HistoryButton", QStringLiteral("История действий"),
                                   QStyle::SP_FileDialogContentsView);
    SpeedButton1 =
        bar->addButton("SpeedButton1", QStringLiteral("Печать актов"), QStyle::SP_DialogSaveButton);
    Button2 = bar->add(frame::Command::Export, "Button2", QStringLiteral("Выгрузка в Excel"));
    SpeedButton4 = bar->addButton("SpeedButton4", QStringLiteral("Отчеты"), QStyle::SP_FileDialogListView);
    Button3->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    Button2->setIcon(style()->standardIcon(QStyle::SP_DriveFDIcon));
    ReportsMenu = new QMenu(this);
    ReportsMenu->setObjectName(QStringLiteral("ReportsMenu"));
    // Each action passes its index into actReportMenuItems, so the menu order is the report
    // numbering. The lambda reads DT1 and DT2 when it fires, so the reports use the period shown
    // at that moment.
    for (int item = 0; item < actReportMenuItems().size(); ++item)
        connect(ReportsMenu->addAction(actReportMenuItems().at(item)), &QAction::triggered, this,
                [this, item] { openActReportWindow(item, m_context, DT1->date(), DT2->date(), this); });
    // Pops the report menu up just below the left edge of the reports button.
    connect(SpeedButton4, &QAbstractButton::clicked, this,
            [this] { ReportsMenu->popup(SpeedButton4->mapToGlobal(SpeedButton4->rect().bottomLeft())); });
    connect(Button3, &QAbstractButton::clicked, this, &TScanAktForm::ManualEntry);
    connect(SpeedButton2, &QAbstractButton::clicked, this, &TScanAktForm::EditCurrentAkt);
    connect(Button2, &QAbstractButton::clicked, this, [this] { widgets::DridToExcel(DBGridEh1); });
    connect(InfoButton, &QAbstractButton::clicked, this, &TScanAktForm::ShowRecordInfo);
    connect(HistoryButton, &QAbstractButton::clicked, this, &TScanAktForm::ShowHistory);
    connect(SpeedButton1, &QAbstractButton::clicked, this, &TScanAktForm::SpeedButton1Click);
    panel->layout()->addWidget(bar);
    panel->layout()->setAlignment(bar, Qt::AlignRight | Qt::AlignVCenter);
}

void TScanAktForm::buildGrid() {
    DBGridEh1 = new widgets::DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    AddActGridColumns(*DBGridEh1, listsOf(m_fdb));
    // The grid edits nothing itself (read-only); its delete operation stays for the rights to take away,
    // which takes Ctrl+Delete of the window with it.
    DBGridEh1->setReadOnly(true);
    DBGridEh1->setAllowedOperations(widgets::Operation::Delete);
    DBGridEh1->setFilterRowVisible(true);
    DBGridEh1->setDataSet(m_acts.get());
    // columnMoved gives the logical column and its new visual position, which is all onColumnMoved
    // needs to keep the marker columns in front.
    connect(DBGridEh1, &widgets::DataGrid::columnMoved, this,
            [this](int column, int, int toVisual) { onColumnMoved(column, toVisual); });
    connect(DBGridEh1, &widgets::DataGrid::cellDoubleClicked, this, &TScanAktForm::onRowDoubleClicked);
}

void TScanAktForm::onRowDoubleClicked(int row, int column) {
    // The photo column belongs to the gate photos; elsewhere a double-click on an act opens its card
    // as the edit button does, and only while that button may be used.
    if (row < 0 || DBGridEh1->column(column).field == QLatin1String("AVTO_EXISTS")) return;
    // Going through click() honours FormShow, which disables and disconnects this button for a
    // carrier's representative, and also honours the rights that hide it.
    if (SpeedButton2->isEnabled() && !SpeedButton2->isHidden()) SpeedButton2->click();
}

void TScanAktForm::connectFilters() {
    auto refresh = [this] { RefreshAktList(); };
    // A date being typed reopens the list once it is complete, not at every digit.
    for (widgets::DateBox* date : {DT1, DT2})
        connect(date, &widgets::DateBox::dateCommitted, this, refresh);
    connect(PoligonBox, &refdata::TSelectBox::OnSelectChange, this, refresh);
    connect(KontragentBox, &refdata::TSelectBox::OnSelectChange, this, refresh);
    // Each change of a checked list, and below each checkbox state change, reopens the whole list.
    // openMatchingTalons blocks chk_Dublicate's signal while unticking it, so that this connection
    // does not fire.
    for (widgets::TCheckedComboBox* list : {GPSStatus, TARIF, chkKestra})
        connect(list, &widgets::TCheckedComboBox::OnChange, this, refresh);
    for (QCheckBox* box :
         {chk_NoPoligon, chk_NoCarrier, CheckBox4, chk_NewFIO, chk_ShowDeleted, chk_Dublicate})
        connect(box, &QCheckBox::stateChanged, this, refresh);
}

ActFilter TScanAktForm::currentFilter() const {
    ActFilter f;
    f.from = DT1->date();
    f.to = DT2->date();
    f.poligonList = PoligonBox->Poligon().GetSQLINstring();
    f.carrierList = KontragentBox->CARRIERS().GetSQLINstring();
    // The tristate boxes pass their raw state, so a grayed box reaches the statement builder as
    // Qt::PartiallyChecked.
    f.noCarrier = chk_NoCarrier->checkState();
    f.noPoligon = chk_NoPoligon->checkState();
    f.sorting = CheckBox4->checkState();
    f.newDriver = chk_NewFIO->isChecked();
    f.showDeleted = chk_ShowDeleted->isChecked();
    f.matchingTalons = chk_Dublicate->isChecked();
    f.tarifs = TARIF->checkedItemValues();
    f.gpsStates = GPSStatus->checkedItemValues();
    // Region 27 has no dispatch: its list is hidden and filters nothing.
    if (refdata::hasKestraDispatch(m_fdb.CurrentUser.REGION)) f.kestraItems = chkKestra->checkedItemValues();
    // A chosen group job adds its condition and parameters, narrowing the list to the acts the job
    // will process.
    if (m_groupJob) {
        f.printFilter = m_groupJob->filter.sql;
        f.printParams = m_groupJob->filter.params;
    }
    return f;
}

void TScanAktForm::RefreshAktList() {
    // Nothing happens before the first show or while a refresh is running. The rollback resets
    // m_refreshing on every return, so a re-entrant call from a signal raised during opening is
    // ignored.
    if (!m_shown || m_refreshing) return;
    const QScopedValueRollback guard(m_refreshing, true);
    ActFilter filter = currentFilter();
    // Matching talons are searched only when there is no group job condition. If the search lists
    // rows, the method is done. If it lists none or fails, the plain list is opened without that
    // filter; for example, a ticked box whose search finds 0 rows still shows the ordinary
    // register.
    if (filter.matchingTalons && filter.printFilter.isEmpty() && openMatchingTalons(filter)) return;
    filter.matchingTalons = false;
    try {
        openActList(filter, QString::fromUtf8(widgets::kDefaultBusyText));
    } catch (const std::exception& e) {
        widgets::ShowDatabaseError(e, this);
    }
}

// Closes before replacing the statements so the old result never stays open under the new ones.
// The busy notice lasts until open returns, and exceptions go to the caller.
void TScanAktForm::openActList(const ActFilter& filter, const QString& busyText) {
    const db::TableStatements statements =
        RefreshAktListStatement(filter, m_fdb.CurrentUser, m_fdb.SubContractorVisible);
    m_acts->close();
    m_acts->setStatements(statements);
    const widgets::BusyScope busy(DBGridEh1->busyNotice(), busyText);
    m_acts->open();
}

// Opens the list of the acts that share month, year, talon, carrier and landfill (without a limit on
// their number). False when none do (the plain list is wanted then) or when the search failed, which
// turns the filter off with the message.
bool TScanAktForm::openMatchingTalons(const ActFilter& filter) {
    try {
        openActList(filter, QStringLiteral("Поиск совпадений..."));
        return m_acts->recordCount() > 0;
    } catch (const std::exception&) {
        // The signal blocker keeps unticking the box from starting another refresh; the caller
        // then opens the plain list.
        const QSignalBlocker quiet(chk_Dublicate);
        chk_Dublicate->setChecked(false);
        widgets::ShowMessage(
            QStringLiteral("Не удалось включить фильтр по совпадающим талонам\r\nПопробуйте фильтрами "
                           "уменьшить кол-во выбранных записей"),
            this);
        return false;
    }
}

void TScanAktForm::FormShow() {
    // m_shown is set before the first refresh, so that refresh actually opens the list.
    m_shown = true;
    const session::TCurrentUser& user = m_fdb.CurrentUser;
    RefreshAktList();
    if (user.INTERFASEID == refdata::InterfaceCarrierRepresentative) {
        // A carrier's representative can neither enter nor edit. Because onRowDoubleClicked and
        // onScanned test these buttons' state, double-clicks and scanned acts are refused for them
        // too.
        for (QAbstractButton* b : {Button3, SpeedButton2}) {
            b->setEnabled(false);
            disconnect(b, &QAbstractButton::clicked, nullptr, nullptr);
        }
    }
    // The column title menu exists only with the mass-update right; onTitleMenu does nothing while
    // TitleMenu is null.
    if (access::HasRight(user.RIGHTS, QLatin1String(access::KeyMassiveRecordUpdate))) {
        TitleMenu = new QMenu(this);
        TitleMenu->setObjectName(QStringLiteral("TitleMenu"));
        QAction* align = TitleMenu->addAction(QStringLiteral("Сровнять столбец"));
        align->setObjectName(QStringLiteral("AlignColumnItem"));
        connect(align, &QAction::triggered, this, [this] { AlignColumn(m_titleMenuColumn); });
        connect(DBGridEh1, &widgets::DataGrid::titleContextMenuRequested, this,
                [this](int column, const QPoint& pos) { onTitleMenu(column, pos); });
    }
    // Without dispatch in the user's region, the list and its grid column are hidden;
    // currentFilter also leaves the dispatch items out.
    if (!refdata::hasKestraDispatch(user.REGION)) {
        KestraLabel->hide();
        chkKestra->hide();
        const int column = DBGridEh1->columnIndex(QStringLiteral("SEND_TO_KESTRA"));
        if (column >= 0) DBGridEh1->setColumnVisible(column, false);
    }
    // The main window shows its landfill dispatch item while a register is the active child.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* area = qobject_cast<QMdiArea*>(w)) {
            // The first QMdiArea ancestor is used. The immediate call reports the current state
            // without waiting for the next activation.
            connect(area, &QMdiArea::subWindowActivated, this, &TScanAktForm::onSubWindowActivated);
            onSubWindowActivated(area->activeSubWindow());
            break;
        }
}

void TScanAktForm::onTitleMenu(int column, const QPoint& globalPos) {
    // Only fields listed by AlignableActFields get the menu. The column is remembered for the
    // action's lambda.
    if (!TitleMenu || !AlignableActFields().contains(DBGridEh1->column(column).field)) return;
    m_titleMenuColumn = column;
    TitleMenu->popup(globalPos);
}

void TScanAktForm::onColumnMoved(int column, int toVisual) {
    // The marker columns stay in front: a column dropped among them goes right after them, and a marker
    // column dragged away returns to its place.
    if (column < kPinnedColumns) {
        // Marker columns are assumed to sit at the visual positions equal to their logical
        // indexes. With two pinned columns, dragging column 5 to visual 0 puts it at visual 2, and
        // dragging column 1 anywhere puts it back at visual 1.
        if (toVisual != column) DBGridEh1->moveColumn(column, column);
        return;
    }
    if (toVisual < kPinnedColumns) DBGridEh1->moveColumn(column, kPinnedColumns);
}

void TScanAktForm::onSubWindowActivated(QMdiSubWindow* window) {
    // Whichever register it is.
    emit registerActiveChanged(window && qobject_cast<TScanAktForm*>(window->widget()));
}

bool TScanAktForm::isActiveRegister() const {
    // Outside an MDI area, a visible register counts as active.
    if (!isVisible()) return false;
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* frame = qobject_cast<QMdiSubWindow*>(w))
            return frame->mdiArea() && frame->mdiArea()->activeSubWindow() == frame;
    return true;
}

void TScanAktForm::closeEvent(QCloseEvent* event) {
    // Listeners hear that the register is no longer active before they hear that it closed.
    emit registerActiveChanged(false);
    emit registerClosed();
    event->accept();
}

bool TScanAktForm::ownsKeyEvent(QObject* watched) const {
    auto* widget = qobject_cast<QWidget*>(watched);
    // isAncestorOf is false for widgets in another window, so cards and dialogs opened from here
    // do not feed the scanner or the delete key.
    return widget && (widget == this || isAncestorOf(widget));
}

bool TScanAktForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !ownsKeyEvent(watched))
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Ctrl+Delete deletes only while scanner.PlanPerehvat is false; otherwise the key goes to the
    // scanner like any other.
    if (!scanner.PlanPerehvat && key->key() == Qt::Key_Delete &&
        key->modifiers().testFlag(Qt::ControlModifier)) {
        DeleteCurrentAkt();
        return true;
    }
    // The scanner object decides for each key whether it passes on, is swallowed into the code
    // being collected, or completes the code.
    switch (scanner.key(key->key(), key->text())) {
    case ScannerCapture::Action::PassOn:
        return false;
    case ScannerCapture::Action::Swallow:
        if (focusWidget() != this) setFocus(Qt::OtherFocusReason); // no control keeps the focus
        return true;
    case ScannerCapture::Action::Complete:
        onScanned();
        return true;
    }
    return false;
}

bool TScanAktForm::mayDeleteActs() const {
    // A carrier's representative changes no act; rights may take deletion away from the grid.
    return m_fdb.CurrentUser.INTERFASEID != refdata::InterfaceCarrierRepresentative &&
           DBGridEh1->allowedOperations().testFlag(widgets::Operation::Delete);
}

void TScanAktForm::DeleteCurrentAkt() {
    const int row = DBGridEh1->currentRow();
    // Nothing to delete without a current row in an open data set.
    if (row < 0 || !m_acts->isActive()) return;
    if (!mayDeleteActs()) {
        widgets::ShowMessage(QStringLiteral("Удаление актов вам не разрешено"), this);
        return;
    }
    if (!widgets::ConfirmDelete(this)) return;
    try {
        // Grid rows are mapped to data set rows, because the filter row can hide rows and change
        // their order.
        DBGridEh1->source()->deleteRow(DBGridEh1->sourceRow(row));
    } catch (const std::exception& e) {
        widgets::ShowDatabaseError(e, this);
    }
}

// ---- the commands that store acts, the cards and the column alignment
namespace {

// Moves the grid's cursor to the data set's current act.
void showCurrentAct(const db::DataSet& acts, widgets::DataGrid& grid) {
    // A linear scan. When no visible row matches, for example because the filter row hides the
    // act, the cursor stays where it was.
    for (int row = 0; row < grid.rowCount(); ++row)
        if (grid.sourceRow(row) == acts.currentRow()) grid.setCurrentRow(row);
}

// Makes the listed act with this IND the current one.
void selectAct(db::DataSet& acts, widgets::DataGrid& grid, const QVariant& ind) {
    // Column 0 holds IND. When no row matches, the current act is left unchanged.
    for (int row = 0; row < acts.recordCount(); ++row)
        if (acts.value(row, 0) == ind) {
            acts.setCurrentRow(row);
            showCurrentAct(acts, grid);
            return;
        }
}

} // namespace

// When no card code is found, or the lookup fails with its error box, the key is made from the
// current time instead.
QString TScanAktForm::FindCardQRCode(const QString& gos, int poligon, int carrier) {
    try {
        if (const std::optional<QString> code = acts::FindCardQRCode(m_fdb, gos, poligon, carrier))
            return *code;
    } catch (const std::exception& e) {
        widgets::ShowDatabaseError(e, this);
    }
    return KeyWithoutCard(QDateTime::currentDateTime());
}

bool TScanAktForm::actSchemaReady() {
    try {
        requireActSchema(m_fdb);
        return true;
    } catch (const std::exception& e) {
        widgets::ShowDatabaseError(e, this);
        return false;
    }
}

// Returns true only when the act was stored. A database error, a declined update or a duplicate
// returns false with its message shown.
bool TScanAktForm::InsertAktFromKey(const talons::TKeyData& key, int source) {
    // The act already stored under the same identity, if any (never for copies).
    QVariant sameAct;
    try {
        requireActSchema(m_fdb);
        sameAct = FindSameAct(m_fdb, key);
    } catch (const std::exception& e) {
        widgets::ShowDatabaseError(e, this);
        return false;
    }
    // Answering No to updating the existing act stores nothing.
    if (!sameAct.isNull() &&
        !widgets::AskYesNo(QStringLiteral("Внимание"),
                           QStringLiteral("Данный акт уже есть в базе.\r\nОбновить аднные ?"),
                           QMessageBox::Yes, QMessageBox::Question, this))
        return false;
    try {
        ActRecord act = ActRecordFromKey(key, newActRegion(m_fdb, int(key.Poligon)));
        act.INFAFROM = source;
        // InsertAct gets sameAct: null for a new act, the existing IND for an update.
        InsertAct(*m_acts, act, sameAct);
    } catch (const std::exception& e) {
        // A duplicate found only at storing time gets its own message rather than the database
        // error box.
        if (IsDuplicateAct(e))
            widgets::ShowError(widgets::ProgramCaption(), QStringLiteral("Данный акт уже есть в базе"), this);
        else
            widgets::ShowDatabaseError(e, this);
        return false;
    }
    // The stored row as the list shows it: the landfill and carrier names, the net mass.
    if (!sameAct.isNull()) {
        RefreshAktList(); // the updated act, listed once
        selectAct(*m_acts, *DBGridEh1, sameAct);
    } else {
        refreshStoredAct(*m_acts, this);
        showCurrentAct(*m_acts, *DBGridEh1);
    }
    return true;
}

bool TScanAktForm::UpdateAktFromKey(const talons::TKeyData& key) {
    if (m_acts->currentRow() < 0) return false;
    // Nothing to update without a current act; only EditOutcome::Saved counts as success.
    const int region = editedActRegion(m_fdb.CurrentUser.REGION, ActRecordOf(*m_acts).REGION);
    return storeEditedAct(*m_acts, ActRecordFromKey(key, region), this) == EditOutcome::Saved;
}

void TScanAktForm::ManualEntry() {
    // The schema is checked first, so a failure shows before the operator fills in the card.
    if (!actSchemaReady()) return; // before the operator types the act
    TAkt_Form card(m_context, this);
    card.setPicture(TAkt_Form::Picture::Act);
    card.setWindowTitle(QStringLiteral("Ввод талона вручную"));
    card.setMainButton(QStringLiteral("Добавить"), true);
    card.setWeighingEditable(true);
    card.setMonthVisible(false);
    card.startEntry(QDateTime::currentDateTime(), m_fdb.CurrentUser.REGION);
    // Printing from the card uses the values currently on the card, even before they are saved.
    connect(&card, &TAkt_Form::printRequested, this, [this, &card](int form) { printCard(card, form); });
    if (widgets::ExecDialog(card) != TAkt_Form::Ok) return;
    const AktCardValues values = card.values();
    talons::TKeyData key = KeyFromCard(values);
    // The card code is looked up by plate, landfill and carrier; 0 stands in for a landfill or
    // carrier left empty.
    key.DataKey = FindCardQRCode(values.gosNomer, values.poligon.value_or(0), values.carrier.value_or(0));
    InsertAktFromKey(key, INFAFROM_MANUAL);
}

void TScanAktForm::EditCurrentAkt() {
    const int row = DBGridEh1->currentRow();
    if (row < 0 || m_acts->currentRow() < 0) return;
    // Acts that carry KEY_PART2 can be edited only with super_edit.
    if (!ActRecordOf(*m_acts).KEY_PART2.isEmpty() && !super_edit) {
        widgets::ShowMessage(QStringLiteral("Данную запись редактировать нельзя"), this);
        return;
    }
    if (!actSchemaReady()) return;
    // When another user changed the act meanwhile, the card opens again over the act as it is now,
    // holding the operator's entries, so that he can compare and save them again or close the card.
    std::optional<AktCardValues> entries;
    // Each pass builds a fresh card over the act as it is stored now. Only a conflict repeats the
    // loop; every other outcome returns.
    for (;;) {
        TAkt_Form card(m_context, this);
        card.setPicture(TAkt_Form::Picture::Act);
        card.setWindowTitle(QStringLiteral("Редактирование талона вручную"));
        card.setMainButton(QStringLiteral("Сохранить"), true);
        card.setMonthVisible(false);
        const ActRecord act = ActRecordOf(*m_acts);
        // Acts that came automatically from a database keep their weighing data.
        card.setWeighingEditable(act.INFAFROM != INFAFROM_DATABASE || super_edit);
        card.showAct(act);
        if (entries) card.restoreEntries(*entries);
        connect(&card, &TAkt_Form::printRequested, this, [this, &card](int form) { printCard(card, form); });
        const int result = widgets::ExecDialog(card);
        // Both Ok and Copy save the act; any other result leaves it unchanged.
        if (result != TAkt_Form::Ok && result != TAkt_Form::Copy) return;
        const AktCardValues values = card.values();
        talons::TKeyData key = KeyFromCard(values);
        key.DataKey = card.dataKey();
        key.is_sort = values.sorting ? 1 : 0;
        key.Options = EditedOptions(act.OPTIONS, values.noPoligon, values.noCarrier);
        const EditOutcome outcome = storeEditedAct(
            *m_acts, ActRecordFromKey(key, editedActRegion(m_fdb.CurrentUser.REGION, act.REGION)), this);
        if (outcome == EditOutcome::Conflict) {
            entries = values;
            continue;
        }
        // Copying happens only after the original saved. CopyAkt then opens the copy for editing,
        // so each Copy chosen there nests another edit.
        if (outcome == EditOutcome::Saved && result == TAkt_Form::Copy) CopyAkt();
        return;
    }
}

void TScanAktForm::CopyAkt() {
    if (m_acts->currentRow() < 0) return;
    const ActRecord act = ActRecordOf(*m_acts);
    const QString dataKey = FindCardQRCode(act.GOS_NOMER, act.POLIGON.value_or(0), act.CARRIER.value_or(0));
    const talons::TKeyData key =
        CopyKeyOf(act, dataKey, m_fdb.CurrentUser.USERNAME, QDateTime::currentDateTime());
    // The original's IND becomes the copy's INFAFROM. A copy that was not stored ends here.
    if (!InsertAktFromKey(key, act.IND.toInt())) return;
    EditCurrentAkt(); // the copy is the current act now
}

// A non-modal card that deletes itself on close. The pointer returned is valid only while the card
// is open.
TAkt_Form* TScanAktForm::ShowAktCard(const talons::TKeyData& key) {
    auto* card = new TAkt_Form(m_context, this);
    card->setAttribute(Qt::WA_DeleteOnClose);
    card->setWindowTitle(windowTitle());
    card->setPicture(TAkt_Form::Picture::Act);
    card->showKey(key);
    card->setModal(false);
    card->show();
    return card;
}

TTalonTKOForm* TScanAktForm::ShowTalonCard(const talons::TKeyData& key) {
    auto* card = new TTalonTKOForm(this);
    card->setTalon(m_fdb, key.Talon);
    card->setModal(false);
    card->show();
    return card;
}

// The report is created and given its services once, on the first print, and reused for later
// cards.
void TScanAktForm::printCard(TAkt_Form& card, int form) {
    if (!m_context.templates) {
        widgets::ShowMessage(QStringLiteral("Шаблоны документов не загружены"), &card);
        return;
    }
    if (!m_report) {
        m_report = std::make_unique<reports::Report>();
        reports::installReportServices(m_fdb, *m_report);
    }
    PrintMeasureAkt(m_fdb, *m_context.templates, *m_report, MeasureOf(card.printedAct(), form), false, false,
                    &card);
}

void TScanAktForm::AlignColumn(int column) {
    if (column < 0) column = DBGridEh1->currentColumn();
    // The list is reopened once the column was aligned, also when a statement failed or the run stopped.
    if (alignColumn(m_fdb, *m_acts, *DBGridEh1, column, this)) RefreshAktList();
}

// ---- the group command
void TScanAktForm::SpeedButton1Click() {
    // The first click chooses a job and filters the list to it, then asks the user to check the
    // rows; the next click runs it.
    if (m_fdb.CurrentUser.INTERFASEID == refdata::InterfaceCarrierRepresentative) return;
    if (!m_groupJob) {
        m_groupJob = chooseGroupJob(m_context, this, DT1->date(), DT2->date(), chk_ShowDeleted->isChecked());
        if (!m_groupJob) return;
        RefreshAktList();
        widgets::ShowMessage(QStringLiteral("Проверьте все ли запииси отфильтрованы в таблице.\r\nПосле "
                                            "нажмите кнопку печати еще раз"),
                             this);
        return;
    }
    // The register returns to its own filters however the run ends.
    const GroupJob job = *std::exchange(m_groupJob, std::nullopt);
    const auto restore = qScopeGuard([this] { RefreshAktList(); });
    runGroupJob(m_context, job, *m_acts, listedRows(), *DBGridEh1, this);
}

void TScanAktForm::reloadAct(int row) {
    // Rows outside the data set are ignored; otherwise the row becomes current and is reread from
    // the database.
    if (row < 0 || row >= m_acts->recordCount()) return;
    m_acts->setCurrentRow(row);
    m_acts->refreshRecord();
}

void TScanAktForm::dropGroupJob() {
    m_groupJob.reset();
    RefreshAktList();
}

// ---- history, record information and dispatch
void TScanAktForm::ShowHistory() {
    if (!m_acts->isActive() || m_acts->currentRow() < 0) return;
    ShowDocHistory(m_context, m_acts->value(m_acts->currentRow(), 0).toLongLong(),
                   m_acts->fieldValue(QStringLiteral("AKT_NUM")).toString(), this);
}

void TScanAktForm::ShowRecordInfo() {
    if (!m_acts->isActive() || m_acts->currentRow() < 0) return;
    // The act's IND in column 0 is the record identifier in SCAN_DATA.
    OpenRecordInfoWindow(m_fdb, QStringLiteral("SCAN_DATA"),
                         m_acts->value(m_acts->currentRow(), 0).toString(), this);
}

// The acts the grid lists (its filter row applied), in the order shown.
QList<int> TScanAktForm::listedRows() const {
    QList<int> rows;
    // An inactive data set lists nothing, so the commands that take these rows do nothing.
    if (!m_acts->isActive()) return rows;
    rows.reserve(DBGridEh1->rowCount());
    for (int row = 0; row < DBGridEh1->rowCount(); ++row)
        rows << DBGridEh1->sourceRow(row);
    return rows;
}

void TScanAktForm::SendAktsToPoligon() {
    sendActsToPoligon(m_fdb, *m_acts, listedRows(), *DBGridEh1, this);
}

void TScanAktForm::MarkAktsForDispatch() {
    markActsForDispatch(m_fdb, *m_acts, listedRows(), *DBGridEh1, this);
    RefreshAktList(); // also after an error: the acts marked before it show their new state
}

void TScanAktForm::onScanned() {
    const QString code = scanner.globalstring;
    // Overlong text is refused before decoding, with its length and the limit in the message.
    if (code.size() > talons::kMaxScannedTextLength) {
        widgets::ShowWarning(QStringLiteral("Внимание"),
                             QStringLiteral("Отсканированный текст слишком длинный (%1 символов): "
                                            "коды актов и талонов не длиннее %2 символов")
                                 .arg(code.size())
                                 .arg(talons::kMaxScannedTextLength),
                             this);
        return;
    }
    talons::TKeyData key;
    try {
        key.ParseKey(code, 0);
    } catch (const talons::DecodeError& e) {
        widgets::ShowWarning(
            QStringLiteral("Внимание"),
            QStringLiteral("Отсканированный код не читается:\r\n") + QString::fromUtf8(e.what()), this);
        return;
    }
    // Kept before the signal is emitted, so handlers of codeScanned find m_lastScan already
    // matching the code. An unrecognised code ends silently.
    m_lastScan = {ClassifyScannedCode(key), key};
    if (m_lastScan.kind == ScannedCode::Nothing) return;
    emit codeScanned(m_lastScan.kind, m_lastScan.key);
    // A talon only opens its card; nothing is stored.
    if (m_lastScan.kind == ScannedCode::Talon) {
        ShowTalonCard(key);
        return;
    }
    ShowAktCard(key);
    // Storing a scanned act is entering an act: refused where the entry button is disabled (a carrier's
    // representative, or the rights).
    if (!Button3->isEnabled()) return;
    // A scanned act missing its weighing date or masses is shown on its card but not stored.
    if (!ScannedActIsComplete(key)) {
        widgets::ShowWarning(
            QStringLiteral("Внимание"),
            QStringLiteral("В коде акта не прочитаны дата взвешивания или массы.\r\nАкт не сохранен."), this);
        return;
    }
    InsertAktFromKey(key, INFAFROM_SCANNED);
}

} // namespace vorlan::acts
