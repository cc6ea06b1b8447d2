#pragma once
#include "access/Login.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vorlan::session {
class TFDB;
}

namespace vorlan::access {

// The login dialog ("Пользователь"): login name with the remembered names, password, "Запомнить
// данные"; on a user's first login it switches to setting a new password.
class TLoginForm : public QDialog {
    Q_OBJECT
public:
    TLoginForm(session::TFDB& fdb, const QString& configPath, const QString& serverHost,
               QWidget* parent = nullptr);

    // Reads config.ini into the controls (as the dialog is prepared).
    void LoadConfig();
    // The "ОК" button.
    void OKBtnClick();
    // The check of Algorithms; `login` empty for the automatic login. True when the user logged in.
    bool CheckLogin(const QString& digest, const QString& login);
    bool isSetPasswordMode() const;

    QString DefUserL, DefPassL;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    LoginResult lookUp(const QString& digest, const QString& login);
    bool handle(const LoginResult& r, const QString& digest, const QString& login);
    void setPasswordMode(bool on);
    void askForNewPassword();

    session::TFDB& m_fdb;
    QString m_configPath;
    QString m_serverHost;
    QLabel* Label4;
    QComboBox* LoginEdit;
    QLabel* Label5;
    QLineEdit* PasswordEdit;
    QLabel* Label1;
    QLineEdit* newpassword;
    QCheckBox* CheckBox1;
    QPushButton* OKBtn;
    QPushButton* NOBtn;
    QLabel* Image1;
};

// Prepares the dialog, runs the automatic login when `autoLoginHash` is set or shows the dialog
// modally; true when a user logged in.
bool ShowLoginDialog(session::TFDB& fdb, const QString& configPath, const QString& autoLoginHash,
                     const QString& serverHost);

} // namespace vorlan::access
