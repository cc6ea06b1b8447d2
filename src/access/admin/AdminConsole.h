#pragma once
// The user administration ("Управление пользователями"): the list of users with its letter, landfill
// and rights filters, new and edited users through TUser_edit, soft deletion, rights copied between
// users, the rights editor on a user with its template and its change of all users of a type, the
// operator card and the program started as the chosen user.

#include "access/Users.h"
#include "frame/ListWindow.h"

class QAbstractButton;

namespace vorlan::refdata {
class TPoligonSelectBox;
}

namespace vorlan::access {

class LetterStrip;
class TRightsForm;
class TUser_edit;

class TUserMenager : public frame::ListWindow {
    Q_OBJECT
public:
    explicit TUserMenager(const frame::WindowContext& context, QWidget* parent = nullptr);
    ~TUserMenager() override;

    // The commands of the window, as its buttons run them.
    void InsertButtonClick() { addRow(); }
    void UpdateButtonClick();
    void DeleteButtonClick();
    void CopyButtonClick();
    void PasteButtonClick();
    void SpeedButton1Click(); // the rights editor on the current user
    void SpeedButton5Click(); // the rights filter
    void PaintBox1Click(int cell);
    void BitBtn2Click();        // the operator card
    void UserInProgrammClick(); // "Войти"
    // The rights editor's buttons.
    void saveUserRights();
    void N6Click(); // save as the template of the interface type
    void N3Click(); // apply to all users of the type

    TRightsForm& rightsForm() const { return *m_rightsForm; }
    const UserListFilter& filter() const { return m_filter; }
    // The program "Войти" starts (this program by default) and the process it started last.
    void setUserProgram(const QString& program) { m_program = program; }
    qint64 lastStartedPid() const { return m_startedPid; }

protected:
    db::TableStatements statements() const override;
    void openEditor(bool inserting) override;

private:
    void addColumns();
    void updateButtons();
    void reloadRightsForm();
    void nameRightsButtons(int interfaceId);
    int currentInd() const;
    int currentInterface() const;
    QString currentRights() const;

    UserListFilter m_filter;
    QString m_copyRights; // CopyRights
    TRightsForm* m_rightsForm;
    TUser_edit* m_newUser;
    refdata::TPoligonSelectBox* m_poligonBox;
    LetterStrip* m_letters;
    QAbstractButton* m_insert;
    QAbstractButton* m_update;
    QAbstractButton* m_delete;
    QAbstractButton* m_paste;
    bool m_reloadSuspended = false;
    int m_groupInterface = -1; // the interface type of the row chosen when the group change began
    QString m_program;
    qint64 m_startedPid = 0;
};

} // namespace vorlan::access
