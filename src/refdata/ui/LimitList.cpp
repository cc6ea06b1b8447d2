/*
 * The weight-limit list, filtered by landfill and carrier boxes, and its dialog for one limit.
 * Changing either filter rebuilds the statements from the boxes' IN-lists and refreshes. For an
 * insert, the dialog collects a month range, and addLimits stores rows from it. For an edit, it is
 * locked to the row's month, carrier and landfill, and only VES_NORM is stored back. The list is
 * refreshed after the dialog whether or not it was accepted.
 */
#include "refdata/ui/LimitList.h"

#include "db/DataSet.h"
#include "frame/FormControls.h"
#include "refdata/ui/FilterRow.h"
#include "refdata/ui/GarbageSelectBox.h"
#include "widgets/DataGrid.h"
#include "widgets/DialogRunner.h"
#include "widgets/MessageBox.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPushButton>

#include <limits>

namespace vorlan::refdata {

using frame::controls::dateBox;
using frame::controls::selectBox;

TNewLimitForm::TNewLimitForm(IPoligonInterface* selection, QWidget* parent)
    : QDialog(parent), m_from(dateBox(this, "DT1", {}, widgets::DateBox::Kind::Month)),
      m_to(dateBox(this, "DT2", {}, widgets::DateBox::Kind::Month)),
      m_fromLabel(new QLabel(QStringLiteral("Лимит на каждый месяц с"), this)),
      m_toLabel(new QLabel(QStringLiteral("по"), this)),
      m_carrier(selectBox<TCARRIERSSelectBox>(this, "KontragentBox", QString())),
      m_poligon(selectBox<TPoligonSelectBox>(this, "PoligonBox", QString())), m_norm(new QSpinBox(this)) {
    setObjectName(QStringLiteral("NewLimitForm"));
    setWindowTitle(QStringLiteral("Весовой лимит"));
    const int year = QDate::currentDate().year();
    // Both month boxes accept months from January 2017 to December 2030.
    for (widgets::DateBox* month : {m_from, m_to})
        month->setDateRange(QDate(2017, 1, 1), QDate(2030, 12, 31));
    // By default the range covers the current year: January to December.
    m_from->setDate(QDate(year, 1, 1));
    m_to->setDate(QDate(year, 12, 31));
    m_fromLabel->setObjectName(QStringLiteral("FromLabel"));
    m_toLabel->setObjectName(QStringLiteral("ToLabel"));
    // Single choice in both boxes lets limit() read one carrier id and one landfill id.
    for (TTypedSelectBox* box : std::initializer_list<TTypedSelectBox*>{m_carrier, m_poligon}) {
        box->setExtendetSelect(false);
        box->setPoligonInterface(selection);
    }
    m_norm->setObjectName(QStringLiteral("VesNormEdit"));
    // The spin box admits any int; a negative or zero limit is left to limitProblem to refuse.
    m_norm->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OkButton"));
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &TNewLimitForm::accept);

    // take() reserves one grid row for the four month widgets. The labelled rows that follow go
    // below it.
    frame::controls::ParameterRows rows(this);
    const int months = rows.take();
    rows.layout()->addWidget(m_fromLabel, months, 0);
    rows.layout()->addWidget(m_from, months, 1);
    rows.layout()->addWidget(m_toLabel, months, 2);
    rows.layout()->addWidget(m_to, months, 3);
    rows.add(QStringLiteral("Контрагент"), m_carrier);
    rows.add(QStringLiteral("Полигон"), m_poligon);
    rows.add(QStringLiteral("Установленный лимит (т.)"), m_norm);
    rows.addWide(buttons);
    setLayout(rows.layout());
    resize(560, 190);
}

void TNewLimitForm::showLimit(const WeightLimit& limit, const QString& carrierName,
                              const QString& poligonName, bool monthOnly) {
    // A carrier box already holding this id and name stays as it is. The landfill box is always
    // preset again.
    m_carrier->Select(limit.carrier, carrierName);
    m_poligon->Select(limit.poligon, poligonName);
    m_norm->setValue(limit.norm);
    // When inserting, the dates keep their current-year defaults; only carrier, landfill and limit
    // are prefilled.
    if (!monthOnly) return;
    m_from->setDate(limit.from);
    // Both ends are set to the row's month, so the range is one month. For example, March 2024
    // gives March to March.
    m_to->setDate(limit.from);
    // Only the limit stays editable, matching the edit path, which stores VES_NORM alone.
    for (QWidget* fixed : std::initializer_list<QWidget*>{m_from, m_to, m_carrier, m_poligon})
        fixed->setEnabled(false);
    m_fromLabel->hide();
    m_toLabel->setText(QStringLiteral("Месяц/год:"));
}

WeightLimit TNewLimitForm::limit() const {
    // A box with nothing chosen gives 0 as its id; limitProblem decides whether that is
    // acceptable.
    return {m_carrier->CARRIERS()._id.value_or(0), m_poligon->Poligon()._ID.value_or(0), m_from->date(),
            m_to->date(), m_norm->value()};
}

void TNewLimitForm::accept() {
    const QString problem = limitProblem(limit());
    if (!problem.isEmpty()) {
        widgets::ShowMessage(problem, this);
        return;
    }
    QDialog::accept();
}

TListLimitForm::TListLimitForm(const frame::WindowContext& context, QWidget* parent)
    : frame::ListWindow(context,
                        {"ListLimitForm",
                         QStringLiteral("Лимиты загрузок полигонов по перевозчикам"),
                         {frame::Command::Add, frame::Command::Edit, frame::Command::Delete,
                          frame::Command::Refresh, frame::Command::Close},
                         frame::CommandBar::Style::Tools,
                         true,
                         -1,
                         QStringLiteral("Удалить лимит?")},
                        parent) {
    auto* top = new QHBoxLayout;
    placeCommandsIn(top);
    top->addStretch(1);
    const PoligonCarrierFilter filter = addPoligonCarrierFilter(
        this, top, context.selection, QStringLiteral("Полигон"), QStringLiteral("Перевозчик"));
    m_poligons = filter.poligons;
    m_carriers = filter.carriers;
    addTopRow(top);
    connect(m_poligons, &TSelectBox::OnSelectChange, this, &TListLimitForm::refresh);
    connect(m_carriers, &TSelectBox::OnSelectChange, this, &TListLimitForm::refresh);

    grid()->addColumn(QStringLiteral("FDATE"), QStringLiteral("Месяц.Год"), 130).alignment = Qt::AlignCenter;
    grid()->addColumn(QStringLiteral("POLIGONName"), QStringLiteral("Полигон"), 260);
    grid()->addColumn(QStringLiteral("CARRIERName"), QStringLiteral("Перевозчик"), 260);
    grid()->addColumn(QStringLiteral("VES_NORM"), QStringLiteral("Лимит (т.)"), 90);
    resize(1000, 560);
}

db::TableStatements TListLimitForm::statements() const {
    // Each filter box contributes its chosen ids as an IN-list string; what an empty choice gives
    // is left to limitStatements.
    return limitStatements({m_poligons->Poligon().GetSQLINstring(), m_carriers->CARRIERS().GetSQLINstring()});
}

void TListLimitForm::openEditor(bool inserting) {
    TNewLimitForm dialog(context().selection, this);
    // A non-empty list prefills even a new limit from the current row. The user then starts from
    // its carrier, landfill and limit, with the dates still covering the current year.
    if (!list().isEmpty())
        dialog.showLimit(limitOf(list()), list().fieldValue(QStringLiteral("CARRIERName")).toString(),
                         list().fieldValue(QStringLiteral("POLIGONName")).toString(), !inserting);
    if (widgets::ExecDialog(dialog) == QDialog::Accepted) {
        // Database errors while adding are reported through the callback, shown against this
        // window.
        if (inserting)
            addLimits(list(), dialog.limit(),
                      [this](const std::exception& e) { widgets::ShowDatabaseError(e, this); });
        else
            storeRow(false, [norm = dialog.limit().norm](db::DataSet& row) {
                row.setFieldValue(QStringLiteral("VES_NORM"), norm);
            });
    }
    // Refreshing on cancel as well keeps the grid in step with whatever addLimits may already have
    // stored.
    refresh();
}

} // namespace vorlan::refdata
