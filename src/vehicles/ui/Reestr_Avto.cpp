#include "vehicles/ui/Reestr_Avto.h"

#include "frame/CommandBar.h"
#include "frame/WindowFrame.h"

#include "db/DataSet.h"
#include "refdata/Domain.h"
#include "refdata/Spravochnik.h"
#include "refdata/ui/FDBPoligonInterface.h"
#include "refdata/ui/GarbageSelectBox.h"
#include "reports/TemplateStore.h"
#include "reports/engine/DataSource.h"
#include "reports/engine/Report.h"
#include "reports/engine/ui/ReportPreview.h"
#include "reports/ui/GetReport.h"
#include "session/TFDB.h"
#include "vehicles/VehicleCard.h"
#include "vehicles/ui/ReestrEdit.h"
#include "widgets/Buttons.h"
#include "widgets/CheckedComboBox.h"
#include "widgets/DataGrid.h"
#include "widgets/DialogRunner.h"
#include "widgets/DridToExcel.h"
#include "widgets/MessageBox.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QToolTip>
#include <QVBoxLayout>

namespace vorlan::vehicles {

using namespace refdata;

namespace {

QVariant orNull(const std::optional<int>& id) {
    return id ? QVariant(*id) : QVariant();
}

// The registry list for the report, the current row first (what the card's own fields read),
// the rest after it in the order shown.
std::shared_ptr<reports::IReportDataSource> listFromCurrent(const db::DataSet& list) {
    auto source = std::make_shared<reports::MemoryDataSource>(list.fieldNames());
    const int count = list.recordCount();
    const int first = std::max(0, list.currentRow());
    for (int i = 0; i < count; ++i)
        source->addRow(list.row((first + i) % count));
    return source;
}

} // namespace

void PaintKestraSquares(QPainter& painter, const QRect& cell, int mask) {
    const int top = cell.top() + 2;
    const int height = cell.bottom() - 2 - top;
    if (height < 3) return;
    int x = cell.left() + 2;
    for (const KestraList& list : KestraLists()) {
        const QRect square(x, top, 7, height);
        painter.fillRect(square, Qt::black);
        painter.fillRect(square.adjusted(1, 1, -1, -1),
                         (mask & list.bit) ? QColor(Qt::green) : QColor(Qt::white));
        x += 8;
    }
}

QString KestraHint(int mask) {
    return KestraCaptions(mask).join(QLatin1Char('\n'));
}

void WriteReestrFields(db::DataSet& list, const ReestrEditResult& values) {
    static const char* const poligons[] = {"POLIGON1", "POLIGON2", "POLIGON3", "POLIGON4"};
    list.setFieldValue(QStringLiteral("CARRIER"), orNull(values.carrier));
    for (size_t i = 0; i < 4; ++i)
        list.setFieldValue(QLatin1String(poligons[i]), orNull(values.poligons[i]));
    list.setFieldValue(QStringLiteral("TARIF"), values.tarif);
    list.setFieldValue(QStringLiteral("GOS_NOMER"), values.gosNomer);
    list.setFieldValue(QStringLiteral("RFID_ID"), values.rfid ? QVariant(*values.rfid) : QVariant());
    list.setFieldValue(QStringLiteral("ENDTO"), values.end);
    list.setFieldValue(QStringLiteral("BEGINFROM"), values.begin);
    list.setFieldValue(QStringLiteral("DATERELEASE"), values.begin);
    list.setFieldValue(QStringLiteral("SEND_TO_KESTRA"), values.kestraMask);
}

TFReestr_Avto::TFReestr_Avto(const frame::WindowContext& context, QWidget* parent)
    : QWidget(parent), m_fdb(context.fdb), m_store(*context.templates),
      m_selection(std::make_unique<FDBPoligonInterface>(m_fdb, this)),
      m_list(std::make_unique<db::DataSet>(m_fdb.database(), m_fdb.SelectTransaction(),
                                           m_fdb.EditTransaction())) {
    setObjectName(QStringLiteral("FReestr_Avto"));
    setWindowTitle(QStringLiteral("Реестр автомобилей"));
    resize(1100, 600);
    const bool region27 = m_fdb.CurrentUser.REGION == RegionKhabarovsk;

    m_list->setRefreshSql(ReestrRefreshSQL());
    m_list->setUpdateSql(QString::fromUtf8(kReestrUpdateSQL));
    m_list->setInsertSql(QString::fromUtf8(kReestrInsertSQL));
    m_list->setDeleteSql(QString::fromUtf8(kReestrDeleteSQL));
    m_list->setRefreshAfterPost(true);

    buildFilters(region27);
    buildButtons();
    buildGrid();
    if (region27) DBGridEh1->setColumnVisible(12, false); // "RFID ID (стар)"
    buildLayout();

    connect(PoligonBox, &TSelectBox::OnSelectChange, this, &TFReestr_Avto::RefreshList);
    connect(KontragentBox, &TSelectBox::OnSelectChange, this, &TFReestr_Avto::RefreshList);
    connect(chkKestra, &widgets::TCheckedComboBox::OnChange, this, &TFReestr_Avto::RefreshList);
    connect(InsertButton, &QAbstractButton::clicked, this, &TFReestr_Avto::InsertButtonClick);
    connect(UpdateButton, &QAbstractButton::clicked, this, &TFReestr_Avto::UpdateButtonClick);
    connect(DeleteButton, &QAbstractButton::clicked, this, &TFReestr_Avto::DeleteButtonClick);
    connect(PrintButton, &QPushButton::clicked, this, &TFReestr_Avto::PrintButtonClick);
    connect(DBGridEh1, &widgets::DataGrid::cellDoubleClicked, this, &TFReestr_Avto::UpdateButtonClick);
    frame::ApplyRightsOnFirstShow(*this, m_fdb, QString()); // the section of its object name
}

TFReestr_Avto::~TFReestr_Avto() {
    delete DBGridEh1; // the grid lets go of the list before the list goes
    DBGridEh1 = nullptr;
}

void TFReestr_Avto::buildFilters(bool region27) {
    PoligonBox = new TPoligonSelectBox(this);
    PoligonBox->setObjectName(QStringLiteral("PoligonBox"));
    PoligonBox->setPoligonInterface(m_selection.get());
    PoligonBox->setExtendetSelect(true);
    PoligonBox->setDefaultText(QStringLiteral("==ВСЕ=="));
    KontragentBox = new TCARRIERSSelectBox(this);
    KontragentBox->setObjectName(QStringLiteral("KontragentBox"));
    KontragentBox->setPoligonInterface(m_selection.get());
    KontragentBox->setExtendetSelect(true);
    KontragentBox->setDefaultText(QStringLiteral("==ВСЕ=="));
    KestraLabel = new QLabel(QStringLiteral("KESTRA"), this);
    KestraLabel->setObjectName(QStringLiteral("KestraLabel"));
    chkKestra = new widgets::TCheckedComboBox(this);
    chkKestra->setObjectName(QStringLiteral("chkKestra"));
    chkKestra->setEmptyValue(QStringLiteral("<ВСЕ>"));
    for (const KestraList& list : KestraLists())
        chkKestra->AddInteger(QString::fromUtf8(list.caption), list.bit);
    chkKestra->setMinimumWidth(200);
    KestraLabel->setVisible(!region27);
    chkKestra->setVisible(!region27);
}

void TFReestr_Avto::buildButtons() {
    m_commands = new frame::CommandBar(this);
    InsertButton = m_commands->add(frame::Command::Add);
    UpdateButton = m_commands->add(frame::Command::Edit);
    DeleteButton = m_commands->add(frame::Command::Delete);
    ExportButton = m_commands->add(frame::Command::Export);
    connect(ExportButton, &QAbstractButton::clicked, this, [this] { widgets::DridToExcel(DBGridEh1); });
    m_commands->addStretch();
    PrintButton = widgets::CommandButton(this, "PrintButton", QStringLiteral("Печать"),
                                         QStyle::SP_FileDialogContentsView);
}

void TFReestr_Avto::buildLayout() {
    auto* filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("По полигону"), this));
    filters->addWidget(PoligonBox, 2);
    filters->addWidget(new QLabel(QStringLiteral("По перевозчику"), this));
    filters->addWidget(KontragentBox, 2);
    filters->addWidget(KestraLabel);
    filters->addWidget(chkKestra, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(PrintButton);
    bottom->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(m_commands);
    layout->addWidget(DBGridEh1, 1);
    layout->addLayout(bottom);
}

void TFReestr_Avto::buildGrid() {
    DBGridEh1 = new widgets::DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setReadOnly(true);
    DBGridEh1->setAlternatingRowColors(true);
    DBGridEh1->addColumn(QStringLiteral("IND"), QStringLiteral("Код машины"), 100);
    DBGridEh1->addColumn(QStringLiteral("GOS_NOMER"), QStringLiteral("ГОС. номер"), 95);
    DBGridEh1->addColumn(QStringLiteral("SUBCARRIERNAME"), QStringLiteral("Перевозчик"), 240);
    widgets::GridColumn& region =
        DBGridEh1->addColumn(QStringLiteral("REGION"), QStringLiteral("Регион"), 125);
    for (const CachSpravochnik& r : RegionList()) {
        region.keyList << QString::number(r.id);
        region.pickList << r.name;
    }
    for (int i = 1; i <= 4; ++i)
        DBGridEh1->addColumn(QStringLiteral("PNAME%1").arg(i), QStringLiteral("Полигоны|%1").arg(i), 170);
    DBGridEh1->addColumn(QStringLiteral("BEGINFROM"), QStringLiteral("Срок действия|c"), 85);
    DBGridEh1->addColumn(QStringLiteral("ENDTO"), QStringLiteral("Срок действия|по"), 85);
    DBGridEh1->addColumn(QStringLiteral("RFID_ID"), QStringLiteral("RFID ID"), 90);
    DBGridEh1->addColumn(QStringLiteral("QRCODE"), QStringLiteral("QR"), 120);
    DBGridEh1->addColumn(QStringLiteral("RFID"), QStringLiteral("RFID ID (стар)"), 110);
    DBGridEh1->addColumn(QStringLiteral("DATERELEASE"), QStringLiteral("Дата выдачи"), 90);
    widgets::GridColumn& kestra =
        DBGridEh1->addColumn(QStringLiteral("SEND_TO_KESTRA"), QStringLiteral("KESTRA"), 64);
    // Enabled, the cell shows its squares only; disabled, the captions of its lists.
    kestra.onCellParams = [](const widgets::CellRef& ref, widgets::CellParams& p) {
        const bool enabled = ref.grid && ref.grid->isEnabled();
        p.text = enabled ? QString() : KestraCaptions(ref.value.toInt()).join(QLatin1Char(','));
        p.drawText = !enabled;
    };
    kestra.onPaint = [](QPainter& painter, const QRect& rect, const widgets::CellRef& ref) {
        if (ref.grid && ref.grid->isEnabled()) PaintKestraSquares(painter, rect, ref.value.toInt());
    };
    m_kestraColumn = DBGridEh1->columnCount() - 1;
    DBGridEh1->setKeyField(QStringLiteral("IND"));
    DBGridEh1->setDataSet(m_list.get());
    DBGridEh1->view()->viewport()->installEventFilter(this);
}

bool TFReestr_Avto::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ToolTip || watched != DBGridEh1->view()->viewport())
        return QWidget::eventFilter(watched, event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = DBGridEh1->view()->indexAt(help->pos());
    if (!index.isValid() || index.column() != m_kestraColumn) return QWidget::eventFilter(watched, event);
    const QString hint = KestraHint(DBGridEh1->value(index.row(), m_kestraColumn).toInt());
    if (hint.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), hint, DBGridEh1->view()->viewport());
    return true;
}

void TFReestr_Avto::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_shown) return;
    m_shown = true;
    RefreshList();
}

ReestrFilter TFReestr_Avto::filter() const {
    ReestrFilter f;
    f.poligonList = PoligonBox->Poligon().GetSQLINstring();
    f.carrierList = KontragentBox->CARRIERS().GetSQLINstring();
    f.kestraVisible = !chkKestra->isHidden();
    for (int i = 0; i < chkKestra->Count(); ++i)
        if (chkKestra->GetChecked(i)) f.kestraMask += chkKestra->ItemValue(i);
    return f;
}

void TFReestr_Avto::RefreshList() {
    try {
        m_list->close();
        m_list->setSelectSql(ReestrListSQL(filter(), m_fdb.CurrentUser.REGION, m_fdb.SubContractorVisible));
        m_list->open();
    } catch (const std::exception& e) {
        widgets::ShowDatabaseError(e, this);
    }
}

void TFReestr_Avto::presetDialog(TFReestrEdit& dialog) const {
    dialog.showVehicle(ReestrRowOf(*m_list));
}

bool TFReestr_Avto::postRow(const ReestrEditResult& values, bool inserting) {
    try {
        if (inserting) {
            m_list->append();
            m_list->setFieldValue(QStringLiteral("REGION"), m_fdb.CurrentUser.REGION);
        } else {
            m_list->edit();
        }
        WriteReestrFields(*m_list, values);
        m_list->post();
        return true;
    } catch (const std::exception& e) {
        if (m_list->state() == db::DataSet::State::Edit || m_list->state() == db::DataSet::State::Insert)
            m_list->cancel();
        widgets::ShowDatabaseError(e, this);
        return false;
    }
}

void TFReestr_Avto::InsertButtonClick() {
    if (!m_list->isActive()) return;
    TFReestrEdit dialog(m_selection.get(), m_fdb.CurrentUser.RIGHTS, m_fdb.CurrentUser.REGION, this);
    if (widgets::ExecDialog(dialog) != QDialog::Accepted) return;
    postRow(dialog.result(), true);
}

void TFReestr_Avto::UpdateButtonClick() {
    if (!m_list->isActive() || m_list->isEmpty() || m_list->currentRow() < 0) return;
    TFReestrEdit dialog(m_selection.get(), m_fdb.CurrentUser.RIGHTS, m_fdb.CurrentUser.REGION, this);
    presetDialog(dialog);
    if (widgets::ExecDialog(dialog) != QDialog::Accepted) return;
    postRow(dialog.result(), false);
}

void TFReestr_Avto::DeleteButtonClick() {
    if (!m_list->isActive() || m_list->isEmpty() || m_list->currentRow() < 0) return;
    if (!widgets::ConfirmDelete(this)) return;
    try {
        m_list->deleteRecord();
    } catch (const std::exception& e) {
        widgets::ShowDatabaseError(e, this);
    }
}

void TFReestr_Avto::PrintButtonClick() {
    if (!m_list->isActive() || m_list->isEmpty() || m_list->currentRow() < 0) return;
    reports::Report report;
    if (!reports::GetReport(m_store, QStringLiteral("E_REESTR_ONE"), report, QDate::currentDate(), this))
        return;
    report.setPicture(QStringLiteral("LogoPic"), LogoImage(m_fdb.CurrentUser.REGION));
    report.setDocumentName(QStringLiteral("Реестр автомобилей"));

    const ReestrRow row = ReestrRowOf(*m_list);
    const talons::TRFIDData card = CardDataOf(row);
    const QString code = card.EncodeToString();
    if (!CardCodeReadsBack(card, code)) {
        widgets::ShowMessage(QStringLiteral("Попробуйте еще раз"), this);
        return;
    }
    if (!storeCardCode(code)) return;

    const CardVariables vars = CardVariablesOf(row, code);
    report.setVariable(QStringLiteral("GOS_NOMER"), vars.GOS_NOMER);
    report.setVariable(QStringLiteral("CARRIER_NAME"), vars.CARRIER_NAME);
    report.setVariable(QStringLiteral("POLIGONs"), vars.POLIGONs);
    report.setVariable(QStringLiteral("BARC"), vars.BARC);
    report.setDataSource(QStringLiteral("report"), listFromCurrent(*m_list));
    if (!report.prepare()) {
        widgets::ShowError(widgets::ProgramCaption(), report.errorString(), this);
        return;
    }
    reports::ReportPreview preview(report.preparedDocument(), this);
    widgets::ExecDialog(preview);
}

// A card is printed only with the code its row holds.
bool TFReestr_Avto::storeCardCode(const QString& code) {
    try {
        m_list->edit();
        m_list->setFieldValue(QStringLiteral("QRCODE"), code);
        m_list->post();
        return true;
    } catch (const std::exception& e) {
        if (m_list->state() == db::DataSet::State::Edit) m_list->cancel();
        widgets::ShowDatabaseError(e, this);
        return false;
    }
}

} // namespace vorlan::vehicles
