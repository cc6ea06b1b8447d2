/*
 * A modeless window listing one act's change history in a read-only grid. The constructor opens a
 * data set on the session's database and its select and edit transactions, then builds an export
 * toolbar, the grid bound to that data set, and a close bar. On first show the rights are applied
 * and `RefreshHistory` loads the rows for `AKTind`, so `setAct` must be called before showing, as
 * `ShowDocHistory` does. The destructor deletes the grid before the data set goes.
 */
#include "acts/ui/TDocHistoryform.h"

#include "frame/CommandBar.h"
#include "frame/WindowFrame.h"

#include "acts/ActCodes.h"
#include "acts/ActHistory.h"
#include "db/DataSet.h"
#include "session/TFDB.h"
#include "widgets/BusyNotice.h"
#include "widgets/DataGrid.h"
#include "widgets/DridToExcel.h"
#include "widgets/MessageBox.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

namespace vorlan::acts {

TDocHistoryform::TDocHistoryform(const frame::WindowContext& context, QWidget* parent)
    : QDialog(parent), m_fdb(context.fdb),
      m_history(std::make_unique<db::DataSet>(m_fdb.database(), m_fdb.SelectTransaction(),
                                              m_fdb.EditTransaction())) {
    setObjectName(QStringLiteral("DocHistoryform"));
    setWindowTitle(QStringLiteral("История изменения Акта № "));
    // Closing frees the window, so a pointer returned by `ShowDocHistory` is invalid once the user
    // closes it.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setMinimumSize(680, 200);
    resize(820, 400);

    auto* tools = new frame::CommandBar(this, frame::CommandBar::Style::Pictures);
    tools->setObjectName(QStringLiteral("ToolBar"));
    ExportButton = tools->add(frame::Command::Export);
    tools->addStretch();
    buildGrid();
    auto* closing = new frame::CommandBar(this);
    closing->addStretch();
    CloseButton = closing->add(frame::Command::Close); // also the Cancel button: Esc closes

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tools);
    layout->addWidget(DBGridEh1, 1);
    layout->addWidget(closing);

    connect(ExportButton, &QAbstractButton::clicked, this, [this] { widgets::DridToExcel(DBGridEh1); });
    connect(CloseButton, &QAbstractButton::clicked, this, &QDialog::close);
    frame::ApplyRightsOnFirstShow(*this, m_fdb, QString(), [this] { RefreshHistory(); });
}

TDocHistoryform::~TDocHistoryform() {
    // As a child, the grid would otherwise be deleted by the `QWidget` base destructor, which runs
    // after `m_history`'s `unique_ptr` has already destroyed the data set the grid still refers
    // to.
    delete DBGridEh1; // the grid lets go of the history before the history goes
    DBGridEh1 = nullptr;
}

void TDocHistoryform::buildGrid() {
    DBGridEh1 = new widgets::DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setReadOnly(true);
    DBGridEh1->setAllowedOperations(widgets::Operations()); // the history is a record, never changed here
    DBGridEh1->setAlternatingRowColors(true);

    widgets::GridColumn& operation =
        DBGridEh1->addColumn(QStringLiteral("FTYPE"), QStringLiteral("Операция"), 222);
    // Pairs each operation code with its caption, so the FTYPE column shows the caption for the
    // stored code.
    for (const int code : HistoryOperationCodes()) {
        operation.keyList << QString::number(code);
        operation.pickList << HistoryOperationCaption(code);
    }
    DBGridEh1->addColumn(QStringLiteral("EDITDATE"), QStringLiteral("Дата"), 100);
    DBGridEh1->addColumn(QStringLiteral("Username"), QStringLiteral("Пользователь"), 117);
    // Each value column reads its own field by the kind of the change.
    const widgets::CellParamsHandler value = [](const widgets::CellRef& ref, widgets::CellParams& p) {
        // The same row's FTYPE decides how the old or new value is rendered as text.
        p.text = HistoryValueText(ref.field(QStringLiteral("FTYPE")).toInt(), ref.value);
    };
    DBGridEh1->addColumn(QStringLiteral("OLD_VALUE"), QStringLiteral("Значение|старое"), 155).onCellParams =
        value;
    DBGridEh1->addColumn(QStringLiteral("NEW_VALUE"), QStringLiteral("Значение|новое"), 139).onCellParams =
        value;
    widgets::GridColumn comment;
    comment.field = QStringLiteral("PRICHINA");
    comment.title = QStringLiteral("Комментарий");
    comment.titleHint = comment.title;
    comment.width = 82;
    // The comment column exists but starts hidden.
    comment.visible = false;
    DBGridEh1->addColumn(comment);
    // Long values wrap, and every row is as high as its text.
    for (int column = 0; column < DBGridEh1->columnCount(); ++column)
        DBGridEh1->column(column).wordWrap = true;
    DBGridEh1->view()->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Attached only after all columns are defined.
    DBGridEh1->setDataSet(m_history.get());
}

void TDocHistoryform::setAct(qint64 ind, const QString& aktNum) {
    AKTind = ind;
    setWindowTitle(QStringLiteral("История изменения Акта № ") + aktNum);
}

void TDocHistoryform::RefreshHistory() {
    // Subcontractor visibility of the session is part of the query; the old result is closed
    // before the new select is set.
    const db::Statement statement = DocHistoryStatement(AKTind, m_fdb.SubContractorVisible);
    m_history->close();
    m_history->setSelect(statement);
    // The busy notice stays up for the whole open and goes when the scope ends, also after an
    // error. On an error the message is shown and the grid stays empty.
    const widgets::BusyScope busy(DBGridEh1->busyNotice());
    try {
        m_history->open();
    } catch (const std::exception& e) {
        widgets::ShowDatabaseError(e, this);
    }
}

TDocHistoryform* ShowDocHistory(const frame::WindowContext& context, qint64 ind, const QString& aktNum,
                                QWidget* parent) {
    auto* form = new TDocHistoryform(context, parent);
    form->setAct(ind, aktNum);
    // Centres on the parent's screen, or on the primary screen without a parent; with no screen
    // found, the window keeps its position.
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        form->move(screen->availableGeometry().center() - form->rect().center());
    form->show();
    // Without this, the new modeless window might not have focus, and Esc would not close it.
    form->activateWindow(); // Esc reaches it at once
    return form;
}

} // namespace vorlan::acts
