/*
 * A list window over the closed periods of one landfill, the one chosen in the box above the grid.
 * Its id feeds closedPeriodStatements, so each change of the box refreshes the list. Edit opens no
 * dialog here. Add stores a new row at once, filled with the chosen landfill. Every row that is
 * posted first passes through prepareClosedPeriod with today's date.
 */
#include "refdata/ui/ClosedPeriods.h"

#include "db/DataSet.h"
#include "frame/FormControls.h"
#include "refdata/ClosedPeriods.h"
#include "refdata/ui/FilterRow.h"
#include "refdata/ui/GarbageSelectBox.h"
#include "session/TFDB.h"
#include "widgets/DataGrid.h"
#include "widgets/MessageBox.h"

#include <QAbstractButton>
#include <QHBoxLayout>

namespace vorlan::refdata {

TFCLOSEDPERIOD::TFCLOSEDPERIOD(const frame::WindowContext& context, QWidget* parent)
    : frame::ListWindow(
          context,
          {"FCLOSEDPERIOD",
           QStringLiteral("Справочник закрытых периодов"),
           {frame::Command::Add, frame::Command::Edit, frame::Command::Delete, frame::Command::Close},
           frame::CommandBar::Style::Tools,
           true,
           -1,
           QStringLiteral("Удалить запись?"),
           QMessageBox::Warning,
           true},
          parent),
      m_poligon(frame::controls::selectBox<TPoligonSelectBox>(this, "PoligonBox", frame::controls::kAllChosen,
                                                              200)) {
    commands().button(frame::Command::Edit)->setObjectName(QStringLiteral("EditButton"));
    commands().button(frame::Command::Close)->setText(QStringLiteral("&Закрыть"));
    // Single choice keeps Poligon()._ID a single id, which both statements() and openEditor() rely
    // on.
    m_poligon->setExtendetSelect(false);
    m_poligon->setPoligonInterface(context.selection);
    auto* top = new QHBoxLayout;
    placeCommandsIn(top, 1);
    top->addWidget(new QLabel(QStringLiteral("Полигон:"), this));
    top->addWidget(m_poligon);
    addTopRow(top);
    // refresh() builds the statements again, so the list then holds only the periods of the newly
    // chosen landfill.
    connect(m_poligon, &TSelectBox::OnSelectChange, this, &TFCLOSEDPERIOD::refresh);

    // The cache's landfills become the pick list; a landfill missing from it still shows the
    // stored poligonname.
    addPoligonColumn(*grid(), QStringLiteral("poligon"), QStringLiteral("poligonname"),
                     QStringLiteral("Полигон"), 260, fdb().PoligonCach);
    for (const auto& [field, title] :
         {std::pair{"begindt", "Дата начала"}, std::pair{"enddt", "Дата окончания"}})
        grid()->addColumn(QLatin1String(field), QString::fromUtf8(title), 110).displayFormat =
            QStringLiteral("dd.mm.yyyy");
    grid()->setEnterMovesToNextColumn(true);
    // This runs on every post, both inserted rows and rows edited in the grid, and prepares the
    // row against the current date.
    list().beforePost = [](db::DataSet& row) { prepareClosedPeriod(row, QDate::currentDate()); };
    resize(800, 480);
}

db::TableStatements TFCLOSEDPERIOD::statements() const {
    return closedPeriodStatements(m_poligon->Poligon()._ID);
}

void TFCLOSEDPERIOD::openEditor(bool inserting) {
    const TSelectPoligon& chosen = m_poligon->Poligon();
    // Only insertion is handled; an existing period is changed in the grid itself.
    if (!inserting) return;
    // With no landfill chosen a new row would have no poligon value, so the user is told and
    // nothing is stored.
    if (!chosen._ID) {
        widgets::ShowMessage(QStringLiteral("Не выбран полигон"), this);
        return;
    }
    // Both the id and the name are written: the name column shows the name for landfills outside
    // the cache's pick list.
    storeRow(true, [&chosen](db::DataSet& row) {
        row.setFieldValue(QStringLiteral("poligon"), *chosen._ID);
        row.setFieldValue(QStringLiteral("poligonname"), chosen.Poligonname);
    });
}

} // namespace vorlan::refdata
