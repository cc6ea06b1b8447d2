/*
 * Shows the talons of one municipal journal range in a read-only grid. A flag column tells whether
 * scanned acts carry each talon; the grid can be exported, and Ctrl+Delete deletes the current
 * talon. The list is loaded by listAktInDetailStatement on first show and reopened after each
 * deletion, while setHeading fills the three caption labels from values the caller passes.
 */
#include "talons/ui/ListAktInDetail.h"

#include "db/DataSet.h"
#include "frame/CommandBar.h"
#include "frame/WindowFrame.h"
#include "session/TFDB.h"
#include "widgets/DataGrid.h"
#include "widgets/DridToExcel.h"
#include "widgets/MessageBox.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QTableView>
#include <QVBoxLayout>

namespace vorlan::talons {

// Draws two 8-pixel-wide squares with black borders, 2 px inside the cell. The left one is green
// when flag1 is set; the right one is red only when flag2 is set and flag1 is not; otherwise both
// are white. A cell 5 px high or less gets nothing.
void paintTalonFlags(QPainter& painter, const QRect& cell, bool flag1, bool flag2) {
    const int top = cell.top() + 2;
    const int bottom = cell.bottom() - 2;
    if (bottom <= top) return;
    const auto square = [&](int left, bool filled, const QColor& colour) {
        const QRect r(QPoint(left, top), QPoint(left + 7, bottom));
        painter.fillRect(r, Qt::black);
        painter.fillRect(r.adjusted(1, 1, -1, -1), filled ? colour : QColor(Qt::white));
    };
    square(cell.left() + 2, flag1, Qt::green);
    square(cell.left() + 10, !flag1 && flag2, Qt::red);
}

TListAktInDetailForm::TListAktInDetailForm(const frame::WindowContext& context, const TalonRange& range,
                                           QWidget* parent)
    : QDialog(parent), m_fdb(context.fdb), m_range(range),
      m_list(std::make_unique<db::DataSet>(m_fdb.database(), m_fdb.SelectTransaction(),
                                           m_fdb.EditTransaction())) {
    setObjectName(QStringLiteral("ListAktInDetailForm"));
    setWindowTitle(QStringLiteral("Диапазон талонов"));
    m_label1 = new QLabel(this);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label2 = new QLabel(this);
    m_label2->setObjectName(QStringLiteral("Label2"));
    m_label3 = new QLabel(this);
    m_label3->setObjectName(QStringLiteral("Label3"));

    auto* commands = new frame::CommandBar(this);
    ExportButton = commands->add(frame::Command::Export);
    commands->addStretch();

    DBGridEh1 = new widgets::DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setReadOnly(true);
    widgets::GridColumn& flags = DBGridEh1->addColumn(QString(), QString(), 20);
    flags.name = QStringLiteral("FLAGS");
    flags.resizable = false;
    flags.titleHint =
        QStringLiteral("Зеленый  - данные внесены из базы автоматически или в ручную при экспорте БД\r"
                       "Красный - данные внесены вручную");
    // Both flags are compared with 1: the statement gives 1 or null, and a null field reads as 0.
    flags.onPaint = [](QPainter& painter, const QRect& rect, const widgets::CellRef& ref) {
        paintTalonFlags(painter, rect, ref.field(QStringLiteral("FLAG1")).toInt() == 1,
                        ref.field(QStringLiteral("FLAG2")).toInt() == 1);
    };
    widgets::GridColumn& talon =
        DBGridEh1->addColumn(QStringLiteral("TALON"), QStringLiteral("Номер талона"), 120);
    talon.footer = widgets::FooterKind::Count;
    // IND is the key field, the same value deleteCurrentTalon reads to delete the row.
    DBGridEh1->setKeyField(QStringLiteral("IND"));
    DBGridEh1->setDataSet(m_list.get());
    // The filter on the grid's view sees Ctrl+Delete before the view handles the key.
    DBGridEh1->view()->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_label1);
    layout->addWidget(m_label2);
    layout->addWidget(m_label3);
    layout->addWidget(commands);
    layout->addWidget(DBGridEh1, 1);
    resize(360, 520);

    connect(ExportButton, &QAbstractButton::clicked, this, [this] { widgets::DridToExcel(DBGridEh1); });
    // The list is first loaded when the window is first shown, after the rights are applied, not
    // here in the constructor.
    frame::ApplyRightsOnFirstShow(*this, m_fdb, QString(), [this] { RefreshList(); });
}

TListAktInDetailForm::~TListAktInDetailForm() {
    delete DBGridEh1; // the grid lets go of the list before the list goes
    DBGridEh1 = nullptr;
}

void TListAktInDetailForm::setHeading(const QDate& month, const QString& carrierName,
                                      const QString& poligonName) {
    // The month has no leading zero, so March 2025 shows as "Месяц 3.2025".
    m_label1->setText(QStringLiteral("Месяц %1.%2").arg(month.month()).arg(month.year()));
    m_label2->setText(QStringLiteral("Перевозчик ") + carrierName);
    m_label3->setText(QStringLiteral("Полигон ") + poligonName);
}

void TListAktInDetailForm::RefreshList() {
    try {
        const db::Statement s = listAktInDetailStatement(m_range);
        m_list->close();
        m_list->setSelect(s);
        m_list->open();
    } catch (const std::exception& e) {
        widgets::ShowDatabaseError(e, this);
    }
}

void TListAktInDetailForm::deleteCurrentTalon() {
    // Nothing happens without an open, non-empty list with a current row, and nothing is deleted
    // unless the user confirms.
    if (!m_list->isActive() || m_list->isEmpty() || m_list->currentRow() < 0) return;
    if (!widgets::ConfirmDelete(this)) return;
    try {
        // After the delete, the list is reopened so the row disappears. A failure shows the
        // database error and leaves the list as it was.
        m_fdb.execEdit(deleteTalonStatement(m_list->fieldValue(QStringLiteral("IND")).toLongLong()));
        m_list->reopen();
    } catch (const std::exception& e) {
        widgets::ShowDatabaseError(e, this);
    }
}

bool TListAktInDetailForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DBGridEh1->view() && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad modifier is masked out, so Ctrl with the keypad Delete key also counts;
        // adding Shift or Alt does not.
        if (key->key() == Qt::Key_Delete && (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
            deleteCurrentTalon();
            // Returning true keeps the key from reaching the view.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace vorlan::talons
