/*
 * Builds a dialog that lists NAME values read through a data set on the session's select and edit
 * transactions, lets the user tick rows, and stores the choice in SelectedStrings and
 * SelectedStringsSql before accepting. Each show clears both results and reopens the data set. The
 * Выбрать button, Enter in the search panel and Enter on ticked rows collect the ticked rows,
 * while a double click takes the current row alone. The caller reads the two strings after the
 * dialog is accepted.
 */
#include "refdata/ui/SelectForm.h"

#include "db/DataSet.h"
#include "refdata/ui/Choosers.h"
#include "session/TFDB.h"
#include "widgets/DataGrid.h"
#include "widgets/MessageBox.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorlan::refdata {

// Example: O'Hara becomes 'O''Hara'; an empty text becomes ''.
QString QuotedSqlString(const QString& text) {
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

TFormSelect::TFormSelect(session::TFDB& fdb, QWidget* parent)
    : QDialog(parent),
      m_table(std::make_unique<db::DataSet>(fdb.database(), fdb.SelectTransaction(), fdb.EditTransaction())) {
    setObjectName(QStringLiteral("FormSelect"));
    m_table->setObjectName(QStringLiteral("SelectTable"));
    setWindowTitle(QStringLiteral("Выберите"));
    resize(420, 480);
    m_grid = new widgets::DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->addColumn(QStringLiteral("NAME"), QStringLiteral("Наименование"), 360);
    m_grid->setColumnStretch(0);
    m_grid->setReadOnly(true);
    m_grid->setKeyField(QStringLiteral("NAME"));
    m_grid->setEmptyText(QStringLiteral("Нет данных для выбора"));
    m_grid->setDataSet(m_table.get());

    m_select = new QPushButton(QStringLiteral("Выбрать"), this);
    m_select->setObjectName(QStringLiteral("SelectButton"));
    m_select->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_select);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);

    connect(m_select, &QPushButton::clicked, this, &TFormSelect::SelectButtonClick);
    connect(m_grid, &widgets::DataGrid::cellDoubleClicked, this, &TFormSelect::DBGridEh1DblClick);
    // Enter in the search when one row is left ticks it and collects as "Выбрать".
    connect(m_grid, &widgets::DataGrid::searchRowEntered, this, [this](int row) {
        m_grid->setTicked(row, true);
        SelectButtonClick();
    });
}

TFormSelect::~TFormSelect() {
    // Members are destroyed before QDialog deletes its children, so without this the grid would
    // outlive the data set held by m_table; a deleted child detaches from the dialog, so it is not
    // deleted twice.
    delete m_grid; // before the data set it shows
    m_grid = nullptr;
}

void TFormSelect::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    m_grid->setFocus();
    m_grid->activateSearchPanel();
    // Results are cleared on every show, so a dialog shown again returns nothing left over from
    // the last choice.
    SelectedStrings.clear();
    SelectedStringsSql.clear();
    try {
        m_table->open();
    } catch (const std::exception& e) {
        // A failed open leaves the dialog shown over an empty grid after the message.
        widgets::ShowDatabaseError(e, this);
    }
    m_grid->setTicksVisible(true);
}

void TFormSelect::keyPressEvent(QKeyEvent* event) {
    if (isEnterOnRows(*event, *m_grid)) {
        // The ticked rows, or the current one when none is ticked.
        if (m_grid->tickedRows().isEmpty())
            DBGridEh1DblClick();
        else
            SelectButtonClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFormSelect::SelectButtonClick() {
    // The search filter is dropped before the ticked rows are read.
    m_grid->clearFilters();
    QString names, literals;
    for (const int row : m_grid->tickedRows()) {
        const QString name = m_grid->value(row, QStringLiteral("NAME")).toString();
        names += name + QLatin1Char(',');
        literals += QuotedSqlString(name) + QLatin1Char(',');
    }
    // Drops the trailing comma; with no ticked row both strings stay empty and the dialog is still
    // accepted. Example: ticked A and B'C give A,B'C and 'A','B''C'.
    names.chop(1);
    literals.chop(1);
    SelectedStrings = names;
    SelectedStringsSql = literals;
    accept();
}

void TFormSelect::DBGridEh1DblClick() {
    const int row = m_grid->currentRow();
    // No current row: nothing is chosen and the dialog stays open.
    if (row < 0) return;
    m_grid->setTicked(row, true);
    const QString name = m_grid->value(row, QStringLiteral("NAME")).toString();
    // Only the current row is returned, even when other rows are ticked.
    SelectedStrings = name;
    SelectedStringsSql = QuotedSqlString(name);
    accept();
}

} // namespace vorlan::refdata
