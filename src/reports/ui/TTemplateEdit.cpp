/*
 * Builds the template-version dialog: two date boxes, four text fields and a default save button,
 * laid out as a form. setFields and fields() copy a TemplateVersionFields into and out of the
 * controls, and setKey fills only the template key. The constructor ends by loading
 * default-constructed fields, so a new dialog shows the struct's default dates and not the date
 * each box started with.
 */
#include "reports/ui/TTemplateEdit.h"

#include "widgets/DateBox.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorlan::reports {
namespace {

// A version may be valid for decades.
widgets::DateBox* dateBox(QWidget* parent, const char* name) {
    auto* box = new widgets::DateBox(QDate::currentDate(), parent);
    box->setObjectName(QLatin1String(name));
    box->setDateRange(widgets::DateBox::earliestDate(), QDate(2099, 12, 31));
    return box;
}

// 32767 is QLineEdit's own default limit, so a field created without a length behaves like a plain
// line edit.
QLineEdit* textBox(QWidget* parent, const char* name, int maxLength = 32767) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setMaxLength(maxLength);
    return box;
}

} // namespace

TTemplateEdit::TTemplateEdit(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TemplateEdit"));
    setWindowTitle(QStringLiteral("Шаблон документа"));

    DT1 = dateBox(this, "DT1");
    DT2 = dateBox(this, "DT2");
    Edit1 = textBox(this, "Edit1");
    // The parameter is limited to 10 characters and its description to 200; longer pasted text is
    // cut off by the line edit.
    edt_EXTPARAM = textBox(this, "edt_EXTPARAM", 10);
    edt_EXTPARAM_INFO = textBox(this, "edt_EXTPARAM_INFO", 200);
    Ids = textBox(this, "Ids");
    SaveButton = new QPushButton(QStringLiteral("Сохранить"), this);
    SaveButton->setObjectName(QStringLiteral("SaveButton"));
    SaveButton->setDefault(true);
    // Save only accepts the dialog; the caller reads fields() afterwards and does any storing.
    connect(SaveButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* dates = new QHBoxLayout;
    dates->addWidget(DT1);
    dates->addWidget(new QLabel(QStringLiteral("по"), this));
    dates->addWidget(DT2);
    dates->addStretch(1);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Актуальна с"), dates);
    form->addRow(QStringLiteral("Шаблон"), Edit1);
    form->addRow(QStringLiteral("Параметр"), edt_EXTPARAM);
    form->addRow(QStringLiteral("Описание"), edt_EXTPARAM_INFO);
    form->addRow(QStringLiteral("Проверочные ID"), Ids);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(SaveButton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // The width is fixed while the height comes from the layout's hint, so the form opens without
    // extra vertical space.
    resize(460, sizeHint().height());

    setFields(TemplateVersionFields{});
}

void TTemplateEdit::setFields(const TemplateVersionFields& fields) {
    DT1->setDate(fields.BEGINFROM);
    DT2->setDate(fields.ENDTO);
    Edit1->setText(fields.KNAME);
    edt_EXTPARAM->setText(fields.EXTPARAM);
    edt_EXTPARAM_INFO->setText(fields.EXTPARAM_INFO);
    Ids->setText(fields.VERIFI_IDS);
}

TemplateVersionFields TTemplateEdit::fields() const {
    // The braces follow the struct's member order: both dates, key, parameter, description, check
    // IDs.
    return {DT1->date(), DT2->date(), Edit1->text(), edt_EXTPARAM->text(), edt_EXTPARAM_INFO->text(),
            Ids->text()};
}

// Only the key changes; the dates and other fields keep what they hold, so after construction they
// stay at the defaults.
void TTemplateEdit::setKey(const QString& key) {
    Edit1->setText(key);
}

} // namespace vorlan::reports
