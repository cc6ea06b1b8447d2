/*
 * Builds the vehicle registry list window: filter boxes for landfill, carrier and KESTRA lists,
 * the grid columns with a painted KESTRA cell and its tool tip, the editing dialog and the card
 * print. Each of the three filter boxes calls refresh when it changes, and statements() builds the
 * queries from filter(), the user's region and the subcontractor setting. openEditor runs
 * TFReestrEdit and writes its result through WriteReestrFields inside storeRow. PrintButtonClick
 * encodes the current row's card, saves the code into the row's QRCODE first, and only then fills
 * the report and opens the preview.
 */
#include "vehicles/ui/Reestr_Avto.h"

#include "db/DataSet.h"
#include "refdata/Domain.h"
#include "refdata/Spravochnik.h"
#include "refdata/ui/FilterRow.h"
#include "refdata/ui/GarbageSelectBox.h"
#include "reports/TemplateStore.h"
#include "reports/engine/DataSource.h"
#include "reports/engine/Report.h"
#include "reports/engine/ui/ReportPreview.h"
#include "reports/ui/GetReport.h"
#include "session/TFDB.h"
#include "vehicles/VehicleCard.h"
#include "vehicles/ui/ReestrEdit.h"
#include "widgets/CheckedComboBox.h"
#include "widgets/DataGrid.h"
#include "widgets/DialogRunner.h"
#include "widgets/MessageBox.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QTableView>
#include <QToolTip>

namespace vorlan::vehicles {

using namespace refdata;

namespace {

// An absent id becomes a null QVariant, so the field is set to null rather than to 0.
QVariant orNull(const std::optional<int>& id) {
    return id ? QVariant(*id) : QVariant();
}

// The registry list for the report, the current row first (what the card's own fields read),
// the rest after it in the order shown.
std::shared_ptr<reports::IReportDataSource> listFromCurrent(const db::DataSet& list) {
    // The report gets the same field names as the list, so the template reads registry fields by
    // their own names.
    auto source = std::make_shared<reports::MemoryDataSource>(list.fieldNames());
    const int count = list.recordCount();
    const int first = std::max(0, list.currentRow());
    // The modulo wraps the rows after the current one around to the start. For example, 5 rows
    // with current row 3 give the order 3, 4, 0, 1, 2. With no current row (-1) the list starts at
    // row 0, and an empty list adds nothing, so there is never a modulo by zero.
    for (int i = 0; i < count; ++i)
        source->addRow(list.row((first + i) % count));
    return source;
}

} // namespace

void PaintKestraSquares(QPainter& painter, const QRect& cell, int mask) {
    // A 2-pixel inset on top and bottom. For example, a cell with top 10 and bottom 30 gives top
    // 12 and height 16.
    const int top = cell.top() + 2;
    const int height = cell.bottom() - 2 - top;
    // Under 3 pixels the 1-pixel border would leave no inside to colour, so nothing is drawn.
    if (height < 3) return;
    int x = cell.left() + 2;
    // One square per entry of KestraLists(), in that order.
    for (const KestraList& list : KestraLists()) {
        const QRect square(x, top, 7, height);
        painter.fillRect(square, Qt::black);
        // The inside is inset by 1 pixel, so the black fill shows only as the border.
        painter.fillRect(square.adjusted(1, 1, -1, -1),
                         (mask & list.bit) ? QColor(Qt::green) : QColor(Qt::white));
        // A 7-pixel square plus a 1-pixel gap.
        x += 8;
    }
}

// When there are no captions the hint is empty, and eventFilter then hides the tool tip instead of
// showing one.
QString KestraHint(int mask) {
    return KestraCaptions(mask).join(QLatin1Char('\n'));
}

void WriteReestrFields(db::DataSet& list, const ReestrEditResult& values) {
    // The four names match the four slots of the result's poligons, in order.
    static const char* const poligons[] = {"POLIGON1", "POLIGON2", "POLIGON3", "POLIGON4"};
    list.setFieldValue(QStringLiteral("CARRIER"), orNull(values.carrier));
    for (size_t i = 0; i < 4; ++i)
        list.setFieldValue(QLatin1String(poligons[i]), orNull(values.poligons[i]));
    list.setFieldValue(QStringLiteral("TARIF"), values.tarif);
    list.setFieldValue(QStringLiteral("GOS_NOMER"), values.gosNomer);
    // An empty card number is stored as null, not as 0.
    list.setFieldValue(QStringLiteral("RFID_ID"), values.rfid ? QVariant(*values.rfid) : QVariant());
    list.setFieldValue(QStringLiteral("ENDTO"), values.end);
    list.setFieldValue(QStringLiteral("BEGINFROM"), values.begin);
    // The issue date is written from the same start date as BEGINFROM.
    list.setFieldValue(QStringLiteral("DATERELEASE"), values.begin);
    list.setFieldValue(QStringLiteral("SEND_TO_KESTRA"), values.kestraMask);
}

// context.templates is dereferenced here, so it must be non-null for the window's whole life.
TFReestr_Avto::TFReestr_Avto(const frame::WindowContext& context, QWidget* parent)
    : frame::ListWindow(
          context,
          {"FReestr_Avto",
           QStringLiteral("Реестр автомобилей"),
           {frame::Command::Add, frame::Command::Edit, frame::Command::Delete, frame::Command::Export}},
          parent),
      m_store(*context.templates) {
    resize(1100, 600);
    // A region without KESTRA dispatch hides both the KESTRA filter and the old RFID column.
    const bool region27 = !hasKestraDispatch(fdb().CurrentUser.REGION);
    buildFilters(region27);
    buildColumns();
    // Index 12 counts the columns that buildColumns adds before "RFID". Adding or moving a column
    // there shifts this index, and it must run after buildColumns.
    if (region27) grid()->setColumnVisible(12, false); // "RFID ID (стар)"

    auto* bottom = new frame::CommandBar(this);
    QAbstractButton* print =
        bottom->addButton("PrintButton", QStringLiteral("Печать"), QStyle::SP_FileDialogContentsView);
    bottom->addStretch();
    addBottomWidget(bottom);

    // These connects need buildFilters to have run first, because the boxes are null until then.
    connect(PoligonBox, &TSelectBox::OnSelectChange, this, &TFReestr_Avto::refresh);
    connect(KontragentBox, &TSelectBox::OnSelectChange, this, &TFReestr_Avto::refresh);
    connect(chkKestra, &widgets::TCheckedComboBox::OnChange, this, &TFReestr_Avto::refresh);
    connect(print, &QAbstractButton::clicked, this, &TFReestr_Avto::PrintButtonClick);
}

TFReestr_Avto::~TFReestr_Avto() = default;

void TFReestr_Avto::buildFilters(bool region27) {
    auto* filters = new QHBoxLayout;
    // The helper creates the landfill and carrier boxes and places them in the row; the window
    // keeps only the pointers.
    const PoligonCarrierFilter boxes = addPoligonCarrierFilter(
        this, filters, context().selection, QStringLiteral("По полигону"), QStringLiteral("По перевозчику"));
    PoligonBox = boxes.poligons;
    KontragentBox = boxes.carriers;
    KestraLabel = new QLabel(QStringLiteral("KESTRA"), this);
    KestraLabel->setObjectName(QStringLiteral("KestraLabel"));
    chkKestra = new widgets::TCheckedComboBox(this);
    chkKestra->setObjectName(QStringLiteral("chkKestra"));
    chkKestra->setEmptyValue(QStringLiteral("<ВСЕ>"));
    // Each list's bit is stored as the item's value, and filter() adds up the ticked values into a
    // mask.
    for (const KestraList& list : KestraLists())
        chkKestra->AddInteger(QString::fromUtf8(list.caption), list.bit);
    chkKestra->setMinimumWidth(200);
    // filter() reads this visibility back as kestraVisible, so hiding the box also turns the
    // KESTRA filter off.
    KestraLabel->setVisible(!region27);
    chkKestra->setVisible(!region27);

    filters->addWidget(KestraLabel);
    filters->addWidget(chkKestra, 1);
    addTopRow(filters);
}

void TFReestr_Avto::buildColumns() {
    widgets::DataGrid* g = grid();
    g->setAlternatingRowColors(true);
    g->addColumn(QStringLiteral("IND"), QStringLiteral("Код машины"), 100);
    g->addColumn(QStringLiteral("GOS_NOMER"), QStringLiteral("ГОС. номер"), 95);
    g->addColumn(QStringLiteral("SUBCARRIERNAME"), QStringLiteral("Перевозчик"), 240);
    widgets::GridColumn& region = g->addColumn(QStringLiteral("REGION"), QStringLiteral("Регион"), 125);
    // The region column shows the names from RegionList() for the stored ids.
    for (const CachSpravochnik& r : RegionList()) {
        region.keyList << QString::number(r.id);
        region.pickList << r.name;
    }
    for (int i = 1; i <= 4; ++i)
        g->addColumn(QStringLiteral("PNAME%1").arg(i), QStringLiteral("Полигоны|%1").arg(i), 170);
    g->addColumn(QStringLiteral("BEGINFROM"), QStringLiteral("Срок действия|c"), 85);
    g->addColumn(QStringLiteral("ENDTO"), QStringLiteral("Срок действия|по"), 85);
    g->addColumn(QStringLiteral("RFID_ID"), QStringLiteral("RFID ID"), 90);
    g->addColumn(QStringLiteral("QRCODE"), QStringLiteral("QR"), 120);
    g->addColumn(QStringLiteral("RFID"), QStringLiteral("RFID ID (стар)"), 110);
    g->addColumn(QStringLiteral("DATERELEASE"), QStringLiteral("Дата выдачи"), 90);
    widgets::GridColumn& kestra =
        g->addColumn(QStringLiteral("SEND_TO_KESTRA"), QStringLiteral("KESTRA"), 64);
    // Enabled, the cell shows its squares only; disabled, the captions of its lists.
    kestra.onCellParams = [](const widgets::CellRef& ref, widgets::CellParams& p) {
        // A grid that is missing counts as disabled and gets the comma-joined captions as text.
        const bool enabled = ref.grid && ref.grid->isEnabled();
        p.text = enabled ? QString() : KestraCaptions(ref.value.toInt()).join(QLatin1Char(','));
        p.drawText = !enabled;
    };
    kestra.onPaint = [](QPainter& painter, const QRect& rect, const widgets::CellRef& ref) {
        if (ref.grid && ref.grid->isEnabled()) PaintKestraSquares(painter, rect, ref.value.toInt());
    };
    // The KESTRA column is the last one added; eventFilter compares hovered cells against this
    // index.
    m_kestraColumn = g->columnCount() - 1;
    g->setKeyField(QStringLiteral("IND"));
    // The filter goes on the viewport because tool tip events for the cells are delivered there.
    g->view()->viewport()->installEventFilter(this);
}

bool TFReestr_Avto::eventFilter(QObject* watched, QEvent* event) {
    widgets::DataGrid* g = grid();
    // Only tool tip events on the grid's viewport are handled here; every other event goes to the
    // base window.
    if (event->type() != QEvent::ToolTip || watched != g->view()->viewport())
        return frame::ListWindow::eventFilter(watched, event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = g->view()->indexAt(help->pos());
    if (!index.isValid() || index.column() != m_kestraColumn)
        return frame::ListWindow::eventFilter(watched, event);
    // The hint is built from the row's stored mask, not from the painted squares.
    const QString hint = KestraHint(g->value(index.row(), m_kestraColumn).toInt());
    if (hint.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), hint, g->view()->viewport());
    // Returning true stops the grid from showing its own tool tip for the cell, including when the
    // hint is empty.
    return true;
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

db::TableStatements TFReestr_Avto::statements() const {
    return reestrStatements(filter(), fdb().CurrentUser.REGION, fdb().SubContractorVisible);
}

void TFReestr_Avto::openEditor(bool inserting) {
    // The dialog gets the user's rights and region. For an edit, showVehicle then loads the
    // current row and shows that vehicle's own region instead.
    TFReestrEdit dialog(context().selection, fdb().CurrentUser.RIGHTS, fdb().CurrentUser.REGION, this);
    if (!inserting) dialog.showVehicle(ReestrRowOf(list()));
    // Cancel returns before storeRow, so the data set is left untouched.
    if (widgets::ExecDialog(dialog) != QDialog::Accepted) return;
    storeRow(inserting, [&](db::DataSet& row) {
        // REGION is set only for a new row, so an edited vehicle keeps the region it already had.
        if (inserting) row.setFieldValue(QStringLiteral("REGION"), fdb().CurrentUser.REGION);
        WriteReestrFields(row, dialog.result());
    });
}

void TFReestr_Avto::PrintButtonClick() {
    db::DataSet& rows = list();
    // There is nothing to print without an open, non-empty list that has a current row.
    if (!rows.isActive() || rows.isEmpty() || rows.currentRow() < 0) return;
    reports::Report report;
    // The template is looked up by name with today's date; if no template is found, the print
    // stops here.
    if (!reports::GetReport(m_store, QStringLiteral("E_REESTR_ONE"), report, QDate::currentDate(), this))
        return;
    report.setPicture(QStringLiteral("LogoPic"), LogoImage(fdb().CurrentUser.REGION));
    report.setDocumentName(QStringLiteral("Реестр автомобилей"));

    const ReestrRow row = ReestrRowOf(rows);
    const talons::TRFIDData card = CardDataOf(row);
    const QString code = card.EncodeToString();
    // If the encoded string does not read back as the same card, nothing is stored or printed, and
    // the user is asked to try again.
    if (!CardCodeReadsBack(card, code)) {
        widgets::ShowMessage(QStringLiteral("Попробуйте еще раз"), this);
        return;
    }
    // The code is saved into the row before the report is built; if saving fails, nothing is
    // printed.
    if (!storeCardCode(code)) return;

    const CardVariables vars = CardVariablesOf(row, code);
    report.setVariable(QStringLiteral("GOS_NOMER"), vars.GOS_NOMER);
    report.setVariable(QStringLiteral("CARRIER_NAME"), vars.CARRIER_NAME);
    report.setVariable(QStringLiteral("POLIGONs"), vars.POLIGONs);
    report.setVariable(QStringLiteral("BARC"), vars.BARC);
    // The current row comes first in the data source, so the card's own fields read that vehicle.
    report.setDataSource(QStringLiteral("report"), listFromCurrent(rows));
    // If preparing the report fails, the error is shown and no preview opens.
    if (!report.prepare()) {
        widgets::ShowError(widgets::ProgramCaption(), report.errorString(), this);
        return;
    }
    reports::ReportPreview preview(report.preparedDocument(), this);
    widgets::ExecDialog(preview);
}

// A card is printed only with the code its row holds.
bool TFReestr_Avto::storeCardCode(const QString& code) {
    // storeRow(false, ...) updates only the current row's QRCODE, and its result decides whether
    // printing goes on.
    return storeRow(false, [&code](db::DataSet& row) { row.setFieldValue(QStringLiteral("QRCODE"), code); });
}

} // namespace vorlan::vehicles
