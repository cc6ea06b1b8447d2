/*
 * Implements the scales list window and its new-scale dialog. The dialog gathers a landfill, a
 * name capped at kScaleNameLength and a verification date, and refuses OK while scaleProblem
 * reports anything. The list window opens it only for inserting, stores the result as a new row
 * through writeScale and then refreshes. Rows posted from the grid itself go through checkScaleRow
 * first.
 */
#include "refdata/ui/ScalesList.h"

#include "db/DataSet.h"
#include "frame/FormControls.h"
#include "refdata/ui/FilterRow.h"
#include "refdata/ui/GarbageSelectBox.h"
#include "session/TFDB.h"
#include "widgets/DataGrid.h"
#include "widgets/DialogRunner.h"
#include "widgets/MessageBox.h"
#include "widgets/TextLimit.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace vorlan::refdata {

TEditVesy::TEditVesy(IPoligonInterface* selection, QWidget* parent)
    : QDialog(parent),
      m_poligon(frame::controls::selectBox<TPoligonSelectBox>(this, "PoligonBox", QString())),
      m_name(new QLineEdit(this)),
      m_verified(frame::controls::dateBox(this, "PoverDate", {}, widgets::DateBox::Kind::Date)) {
    setObjectName(QStringLiteral("EditVesy"));
    setWindowTitle(QStringLiteral("Данные по весам"));
    // A single landfill is chosen, not a list.
    m_poligon->setExtendetSelect(false);
    m_poligon->setPoligonInterface(selection);
    m_name->setObjectName(QStringLiteral("NameEdit"));
    widgets::limitTextLength(m_name, kScaleNameLength);
    // The verification date starts at nextVerification of the present moment.
    m_verified->setDateTime(nextVerification(QDateTime::currentDateTime()));

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* add = buttons->addButton(QStringLiteral("Добавить"), QDialogButtonBox::AcceptRole);
    add->setObjectName(QStringLiteral("AddButton"));
    add->setDefault(true);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("CancelButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &TEditVesy::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TEditVesy::reject);

    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Полигон"), m_poligon);
    form->addRow(QStringLiteral("Наименование"), m_name);
    form->addRow(QStringLiteral("Дата поверки"), m_verified);
    form->addRow(buttons);
    resize(460, 160);
}

Scale TEditVesy::scale() const {
    // The values are read from the controls on each call, so accept checks exactly what the dialog
    // shows.
    return {m_poligon->Poligon()._ID, m_name->text(), m_verified->dateTime()};
}

void TEditVesy::accept() {
    const QString problem = scaleProblem(scale());
    if (!problem.isEmpty()) {
        // The message names the problem and the dialog stays open for correction.
        widgets::ShowMessage(problem, this);
        return;
    }
    QDialog::accept();
}

TSprVesyForm::TSprVesyForm(const frame::WindowContext& context, QWidget* parent)
    : frame::ListWindow(context,
                        {"SprVesyForm",
                         QStringLiteral("Справочник весов"),
                         {frame::Command::Add, frame::Command::Delete, frame::Command::Close},
                         frame::CommandBar::Style::Tools,
                         false, // no rights of its own
                         -1,
                         QStringLiteral("Удалить весы ?"),
                         QMessageBox::Warning,
                         true},
                        parent) {
    arraySpravochnik landfills = fdb().PoligonCach;
    // The landfill kUnlistedScalesPoligon is left out of the column's choices.
    landfills.removeIf([](const CachSpravochnik& p) { return p.id == kUnlistedScalesPoligon; });
    addPoligonColumn(*grid(), QStringLiteral("POLIGON"), QStringLiteral("FNAME"), QStringLiteral("Полигон"),
                     240, landfills);
    grid()->addColumn(QStringLiteral("NAME"), QStringLiteral("Наименование"), 260);
    grid()->addColumn(QStringLiteral("POVER"), QStringLiteral("Дата поверки"), 130).displayFormat =
        QStringLiteral("dd.mm.yyyy");
    // Every row posted through the list, whether typed in the grid or stored from the dialog,
    // passes checkScaleRow first.
    list().beforePost = [](db::DataSet& row) { checkScaleRow(row); };
    resize(700, 450);
}

void TSprVesyForm::openEditor(bool inserting) {
    // Editing an existing row opens no dialog; only inserting does.
    if (!inserting) return;
    TEditVesy dialog(context().selection, this);
    if (widgets::ExecDialog(dialog) != QDialog::Accepted) return;
    // The scale is captured by value before the dialog is destroyed, and the list is refreshed
    // only when storeRow reports success.
    if (storeRow(true, [scale = dialog.scale()](db::DataSet& row) { writeScale(row, scale); })) refresh();
}

} // namespace vorlan::refdata
