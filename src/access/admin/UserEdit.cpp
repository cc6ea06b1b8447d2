/*
 * Builds the user dialog in its constructor as a form of named fields, the text fields capped to
 * column or fixed lengths. Before exec the caller fills it with prepareNew for a new user or
 * showUser for an edited one; fields() reads it back into UserFields. accept() runs
 * checkUserFields, writes the login, password and e-mail it left back into the fields, shows any
 * warning and then any error, and closes the dialog only when there is no error. The region box's
 * find button opens the region list from the session's region cache.
 */
#include "access/admin/UserEdit.h"

#include "refdata/ui/GarbageSelectBox.h"
#include "refdata/ui/SelectForm1.h"
#include "session/TFDB.h"
#include "widgets/MessageBox.h"
#include "widgets/TextLimit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace vorlan::access {

namespace {

template <typename W> W* named(W* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// Each text field gets its object name and a length limit in one step.
QLineEdit* lineEdit(QWidget* parent, const char* name, int length) {
    auto* edit = named(new QLineEdit(parent), name);
    widgets::limitTextLength(edit, length);
    return edit;
}

} // namespace

TUser_edit::TUser_edit(session::TFDB& fdb, refdata::IPoligonInterface* selection, bool creating,
                       QWidget* parent)
    : QDialog(parent), m_fdb(fdb), m_interface(named(new QComboBox(this), "ComboBox1")),
      m_region(named(new refdata::TSpravochikSelectBox(this), "RegionBox")),
      m_poligon(named(new refdata::TPoligonSelectBox(this), "PoligonBox")),
      m_carrier(named(new refdata::TCARRIERSSelectBox(this), "KontragentBox")),
      m_fio(lineEdit(this, "FIO", userTextColumns().lengthOf(QStringLiteral("REALFIO")))),
      m_position(lineEdit(this, "DLG", userTextColumns().lengthOf(QStringLiteral("DOLGNOST")))),
      m_login(lineEdit(this, "Edit1", kLoginLength)), m_password(lineEdit(this, "Edit2", kPasswordLength)),
      m_reset(named(new QCheckBox(QStringLiteral("Сбросить пароль"), this), "CheckBox1")),
      m_email(lineEdit(this, "Email", kEmailLength)), m_phone(lineEdit(this, "NTEL", kPhoneLength)),
      m_comment(named(new QPlainTextEdit(this), "Memo1")),
      m_copyRights(named(
          new QCheckBox(QStringLiteral("Скопировать права с пользователя на котором стоит курсор"), this),
          "CheckBox2")) {
    setObjectName(QStringLiteral("User_edit"));
    setWindowTitle(QStringLiteral("Параметры пользователя"));
    m_interface->addItems(interfaceNames());
    // No interface is chosen at first; the index stays -1 until the operator picks one.
    m_interface->setCurrentIndex(-1);
    // Closing the choice list moves on to the full name.
    connect(m_interface, &QComboBox::activated, this, [this] { m_fio->setFocus(); });
    m_region->setShowKod(false);
    connect(m_region, &refdata::TSelectBox::OnFindButtonClick, this, &TUser_edit::regionBoxFind);
    m_poligon->setPoligonInterface(selection);
    m_carrier->setPoligonInterface(selection);
    m_password->setEchoMode(QLineEdit::Password);
    connect(m_reset, &QCheckBox::toggled, this, &TUser_edit::CheckBox1Click);
    m_comment->setTabChangesFocus(true);
    widgets::limitTextLength(m_comment, kCommentLength);
    // The comment is kept on one line: any newline, typed or pasted, becomes a space. setPlainText
    // fires textChanged again, but the new text has no newline, so it stops there.
    connect(m_comment, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = m_comment->toPlainText();
        if (text.contains(u'\n')) m_comment->setPlainText(QString(text).replace(u'\n', u' '));
    });
    m_comment->setFixedHeight(60);

    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(creating ? QStringLiteral("Создать") : QStringLiteral("Сохранить"),
                              QDialogButtonBox::AcceptRole);
    m_ok->setObjectName(QStringLiteral("OKBtn"));
    m_ok->setDefault(true);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("CancelBtn"));
    connect(buttons, &QDialogButtonBox::accepted, this, &TUser_edit::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TUser_edit::reject);

    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Интерфейс"), m_interface);
    form->addRow(QStringLiteral("Регион"), m_region);
    form->addRow(QStringLiteral("Полигон"), m_poligon);
    form->addRow(QStringLiteral("Перевозчик"), m_carrier);
    form->addRow(QStringLiteral("ФИО полностью"), m_fio);
    form->addRow(QStringLiteral("Должность"), m_position);
    form->addRow(QStringLiteral("Логин пользователя"), m_login);
    form->addRow(QStringLiteral("Пароль"), m_password);
    form->addRow(QString(), m_reset);
    form->addRow(QStringLiteral("Email"), m_email);
    form->addRow(QStringLiteral("Номер телефона"), m_phone);
    form->addRow(QStringLiteral("Коментарий"), m_comment);
    form->addRow(QString(), m_copyRights);
    form->addRow(buttons);
    resize(520, 480);

    if (creating) {
        m_reset->setChecked(true);
    } else {
        m_copyRights->setChecked(false);
        m_copyRights->setEnabled(false);
    }
}

void TUser_edit::CheckBox1Click() {
    // Ticking empties and locks the password; unticking unlocks it, still empty.
    if (m_reset->isChecked()) m_password->clear();
    m_password->setEnabled(!m_reset->isChecked());
}

void TUser_edit::regionBoxFind() {
    refdata::arraySpravochnik chosen;
    // The current region goes to the list only when one is chosen (id 0 or above); otherwise a
    // null value is passed. Of several chosen rows only the first is taken.
    const QVariant current = m_region->Selected().id >= 0 ? QVariant(m_region->Selected().id) : QVariant();
    if (refdata::SelectFromSpravochnik(m_fdb.RegionCach, current, true, chosen, true, false, this) &&
        !chosen.isEmpty())
        m_region->setSelected(chosen.first());
}

void TUser_edit::prepareNew(int poligonId, const QString& poligonName) {
    for (QLineEdit* edit : {m_login, m_phone, m_email, m_position, m_fio})
        edit->clear();
    m_comment->clear();
    // A landfill id above 0 is preset and the box locked; with 0 or less the box stays free and
    // keeps the previous choice.
    if (poligonId > 0) m_poligon->Select(poligonId, poligonName);
    m_poligon->setEnabled(poligonId <= 0);
}

void TUser_edit::showUser(const UserFields& f) {
    m_login->setText(f.login);
    m_phone->setText(f.phone);
    m_email->setText(f.email);
    m_comment->setPlainText(f.comment);
    m_position->setText(f.position);
    m_fio->setText(f.fio);
    // A disabled interface shows no choice, so fields() then gives interfaceId -1 with
    // interfaceEnabled false.
    m_interface->setCurrentIndex(f.interfaceEnabled ? f.interfaceId : -1);
    m_interface->setEnabled(f.interfaceEnabled);
    // Unticking the reset fires CheckBox1Click, which enables the emptied password field; a stored
    // password is never shown.
    m_reset->setChecked(false);
    m_password->clear();
    if (f.carrierId > 0)
        m_carrier->Select(f.carrierId, f.carrierName);
    else
        m_carrier->clear_all();
    if (f.poligonId > 0)
        m_poligon->Select(f.poligonId, f.poligonName);
    else
        m_poligon->clear_all();
    m_region->SelectFromID(f.region, m_fdb.RegionCach);
}

UserFields TUser_edit::fields() const {
    UserFields f;
    f.interfaceId = m_interface->currentIndex();
    f.interfaceEnabled = m_interface->isEnabled();
    // A region id below 0 (none chosen) is stored as 0, as is an empty landfill or carrier id.
    f.region = qMax(m_region->Selected().id, 0);
    f.poligonId = m_poligon->Poligon()._ID.value_or(0);
    f.poligonName = m_poligon->Poligon().Poligonname;
    f.carrierId = m_carrier->CARRIERS()._id.value_or(0);
    f.carrierName = m_carrier->CARRIERS().Name;
    f.fio = m_fio->text();
    f.position = m_position->text();
    f.login = m_login->text();
    f.password = m_password->text();
    f.email = m_email->text();
    f.phone = m_phone->text();
    f.comment = m_comment->toPlainText();
    f.resetPassword = m_reset->isChecked();
    f.copyRights = m_copyRights->isEnabled() && m_copyRights->isChecked();
    return f;
}

void TUser_edit::accept() {
    UserFields f = fields();
    const UserCheck check = checkUserFields(f);
    // The login, password and e-mail are written back from f after the check, so the dialog shows
    // what the check left in them.
    m_login->setText(f.login);
    m_password->setText(f.password);
    m_email->setText(f.email);
    // A warning is only shown; an error is shown too but keeps the dialog open.
    if (!check.warning.isEmpty()) widgets::ShowMessage(check.warning, this);
    if (!check.error.isEmpty()) {
        widgets::ShowMessage(check.error, this);
        return;
    }
    QDialog::accept();
}

} // namespace vorlan::access
