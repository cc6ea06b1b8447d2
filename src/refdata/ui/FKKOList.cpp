/*
 * The waste-type catalogue window and its single-type dialog. openEditor builds a TNewFKKO. When
 * editing, it fills the dialog from the current row with wasteTypeOf, then runs it. On acceptance
 * it writes the entered type into a new or the current row through writeWasteType. The dialog will
 * not close with OK until wasteTypeProblem finds nothing to object to.
 */
#include "refdata/ui/FKKOList.h"

#include "widgets/DataGrid.h"
#include "widgets/DialogRunner.h"
#include "widgets/MessageBox.h"
#include "widgets/TextLimit.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace vorlan::refdata {

TNewFKKO::TNewFKKO(const QString& caption, QWidget* parent)
    : QDialog(parent), m_name(new QPlainTextEdit(this)), m_code(new QLineEdit(this)),
      m_class(new QComboBox(this)) {
    setObjectName(QStringLiteral("NewFKKO"));
    setWindowTitle(caption);
    m_name->setObjectName(QStringLiteral("NameMemo"));
    m_name->setTabChangesFocus(true);
    widgets::limitTextLength(m_name, kWasteTypeNameLength);
    m_code->setObjectName(QStringLiteral("CodeEdit"));
    widgets::limitTextLength(m_code, kWasteTypeCodeLength);
    // Besides the length limit, the validator admits only digits, up to kWasteTypeCodeLength of
    // them. A code of letters can therefore never be typed.
    m_code->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(kWasteTypeCodeLength)), m_code));
    m_class->setObjectName(QStringLiteral("ClassBox"));
    m_class->addItems(hazardClasses());
    // showType and this preset both assume that item i of hazardClasses holds class i + 3.
    m_class->setCurrentIndex(2); // "5"

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("ОК"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OkButton"));
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &TNewFKKO::accept);

    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Наименование"), m_name);
    form->addRow(QStringLiteral("Код ФККО"), m_code);
    form->addRow(QStringLiteral("Класс опасности:"), m_class);
    form->addRow(buttons);
    resize(460, 240);
}

void TNewFKKO::showType(const WasteType& type) {
    m_name->setPlainText(type.name);
    m_code->setText(type.code);
    // No class clears the selection (index -1), and type() then leaves hazardClass empty. Class 4,
    // for example, selects index 1.
    m_class->setCurrentIndex(type.hazardClass ? *type.hazardClass - 3 : -1);
}

WasteType TNewFKKO::type() const {
    WasteType t;
    t.name = m_name->toPlainText();
    t.code = m_code->text();
    // The class is read back from the item's text, not from its index.
    if (m_class->currentIndex() >= 0) t.hazardClass = m_class->currentText().toInt();
    return t;
}

// The type is built afresh from the fields and checked. A problem is shown and keeps the dialog
// open with what was typed.
void TNewFKKO::accept() {
    const QString problem = wasteTypeProblem(type());
    if (!problem.isEmpty()) {
        widgets::ShowWarning(windowTitle(), problem, this);
        return;
    }
    QDialog::accept();
}

TFKKOList::TFKKOList(const frame::WindowContext& context, QWidget* parent)
    : frame::ListWindow(context,
                        {"FKKOList",
                         QStringLiteral("Справочник Виды Отходов"),
                         {frame::Command::Add, frame::Command::Edit, frame::Command::Delete,
                          frame::Command::Refresh, frame::Command::Close},
                         frame::CommandBar::Style::Tools,
                         false, // no rights of its own
                         -1,
                         QStringLiteral("Удалить позицию?")},
                        parent) {
    grid()->addColumn(QStringLiteral("FNAME"), QStringLiteral("Наименование вида отхода"), 420);
    grid()->addColumn(QStringLiteral("CODFKKO"), QStringLiteral("Код ФККО"), 110);
    grid()->addColumn(QStringLiteral("CLASSOP"), QStringLiteral("Класс опасности"), 110);
    resize(720, 500);
}

void TFKKOList::openEditor(bool inserting) {
    TNewFKKO dialog(inserting ? QStringLiteral("Новый вид отходов")
                              : QStringLiteral("Редактирование вида отходов"),
                    this);
    // Only editing prefills; a new type starts from the empty fields and class 5.
    if (!inserting) dialog.showType(wasteTypeOf(list()));
    // A cancelled dialog changes no row.
    if (widgets::ExecDialog(dialog) != QDialog::Accepted) return;
    // The entered type is taken once and held by value in the writer that storeRow applies to the
    // row.
    storeRow(inserting, [type = dialog.type()](db::DataSet& row) { writeWasteType(row, type); });
}

} // namespace vorlan::refdata
