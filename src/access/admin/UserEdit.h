#pragma once
// The user dialog ("Параметры пользователя"): interface, region, landfill, counterparty, names, login,
// password, contacts; "Создать" for a new user, "Сохранить" for an edit. Its checks are
// access::checkUserFields, in their order; the e-mail warning lets the checks go on.

#include "access/Users.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vorlan::session {
class TFDB;
}
namespace vorlan::refdata {
class IPoligonInterface;
class TCARRIERSSelectBox;
class TPoligonSelectBox;
class TSpravochikSelectBox;
} // namespace vorlan::refdata

namespace vorlan::access {

class TUser_edit : public QDialog {
    Q_OBJECT
public:
    // `creating`: the dialog of new users ("Создать", "Сбросить пароль" ticked, rights may be copied).
    TUser_edit(session::TFDB& fdb, refdata::IPoligonInterface* selection, bool creating,
               QWidget* parent = nullptr);

    // Before each new user: the login, telephone, e-mail, comment, position and full name are emptied
    // (the rest keeps the last user's values); a landfill of the window's filter is preset and fixed.
    void prepareNew(int poligonId, const QString& poligonName);
    // The fields of a user being edited.
    void showUser(const UserFields& fields);
    UserFields fields() const;

    void accept() override;

private:
    void CheckBox1Click();
    void regionBoxFind();

    session::TFDB& m_fdb;
    QComboBox* m_interface;
    refdata::TSpravochikSelectBox* m_region;
    refdata::TPoligonSelectBox* m_poligon;
    refdata::TCARRIERSSelectBox* m_carrier;
    QLineEdit* m_fio;
    QLineEdit* m_position;
    QLineEdit* m_login;
    QLineEdit* m_password;
    QCheckBox* m_reset;
    QLineEdit* m_email;
    QLineEdit* m_phone;
    QPlainTextEdit* m_comment;
    QCheckBox* m_copyRights;
    QPushButton* m_ok;
};

} // namespace vorlan::access
