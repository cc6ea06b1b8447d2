/*
 * Runs the login dialog. LoadConfig reads the remembered users, the default user and, when
 * "Запомнить данные" was saved ticked, the remembered password digest; showEvent puts them into
 * the fields. OKBtnClick hashes the name and password with getHash_U, unless the entry already has
 * digest length, looks them up through access::CheckLogin, and handle() acts on the outcome:
 * success saves the config and closes, a first login offers set-password mode, other outcomes are
 * reported. Set-password mode reuses the password field for the new password and shows a
 * confirmation field. ShowLoginDialog either checks an auto-login hash without showing the form or
 * runs it modally.
 */
#include "access/ui/TLoginForm.h"

#include "access/Login.h"
#include "access/LoginConfig.h"
#include "db/DbError.h"
#include "session/TFDB.h"
#include "talons/TextHelpers.h"
#include "widgets/MessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

namespace vorlan::access {

namespace {
// A password entry of exactly this length is taken as a digest and sent unhashed, as the
// remembered one is.
constexpr int kDigestLength = 32;

QPixmap emblem() {
    QPixmap pm(64, 64);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(46, 125, 50));
    p.setPen(Qt::NoPen);
    p.drawEllipse(2, 2, 60, 60);
    p.setPen(Qt::white);
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 28, QFont::Bold));
    p.drawText(pm.rect(), Qt::AlignCenter, QStringLiteral("V"));
    return pm;
}

void inform(const QString& text, QWidget* parent) {
    widgets::ShowMessageBox(
        {QStringLiteral("Пользователь"), text, QMessageBox::Information, QMessageBox::Ok, QMessageBox::Ok},
        parent);
}
} // namespace

TLoginForm::TLoginForm(session::TFDB& fdb, const QString& configPath, const QString& serverHost,
                       QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      m_fdb(fdb), m_configPath(configPath), m_serverHost(serverHost) {
    setObjectName(QStringLiteral("LoginForm"));
    setWindowTitle(QStringLiteral("Пользователь"));
    auto make = [this](auto* w, const char* name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    Label4 = make(new QLabel(QStringLiteral("Пользователь"), this), "Label4");
    LoginEdit = make(new QComboBox(this), "LoginEdit");
    LoginEdit->setEditable(true);
    LoginEdit->setInsertPolicy(QComboBox::NoInsert);
    Label5 = make(new QLabel(QStringLiteral("Пароль"), this), "Label5");
    PasswordEdit = make(new QLineEdit(this), "PasswordEdit");
    PasswordEdit->setEchoMode(QLineEdit::Password);
    Label1 = make(new QLabel(QStringLiteral("Подтвердите пароль"), this), "Label1");
    newpassword = make(new QLineEdit(this), "newpassword");
    newpassword->setEchoMode(QLineEdit::Password);
    CheckBox1 = make(new QCheckBox(QStringLiteral("Запомнить данные"), this), "CheckBox1");
    CheckBox1->setLayoutDirection(Qt::RightToLeft); // caption on the left
    CheckBox1->setEnabled(true);
    OKBtn = make(new QPushButton(QStringLiteral("ОК"), this), "OKBtn");
    NOBtn = make(new QPushButton(QStringLiteral("Отмена"), this), "NOBtn");
    Image1 = make(new QLabel(this), "Image1");
    Image1->setPixmap(emblem());

    auto* grid = new QGridLayout;
    grid->addWidget(Label4, 0, 0);
    grid->addWidget(LoginEdit, 0, 1);
    grid->addWidget(Label5, 1, 0);
    grid->addWidget(PasswordEdit, 1, 1);
    grid->addWidget(Label1, 2, 0);
    grid->addWidget(newpassword, 2, 1);
    grid->addWidget(CheckBox1, 3, 1, Qt::AlignRight);
    grid->setColumnMinimumWidth(1, 220);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(NOBtn);
    auto* top = new QHBoxLayout;
    top->addWidget(Image1, 0, Qt::AlignTop);
    top->addLayout(grid);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(top);
    outer->addLayout(buttons);
    // The dialog keeps the size of what it shows: it cannot be resized or maximised, and it shrinks back
    // when the confirmation box is hidden again.
    outer->setSizeConstraint(QLayout::SetFixedSize);
    // The confirmation row shows only in set-password mode; isSetPasswordMode reads its
    // visibility.
    Label1->hide();
    newpassword->hide();

    // With auto-default off, Enter in the fields does not press OK directly; eventFilter decides
    // what Enter does.
    OKBtn->setAutoDefault(false);
    NOBtn->setAutoDefault(false);
    connect(OKBtn, &QPushButton::clicked, this, &TLoginForm::OKBtnClick);
    connect(NOBtn, &QPushButton::clicked, this, &QDialog::reject);
    // An editable combo's keys arrive at its line edit, so both objects are filtered.
    LoginEdit->installEventFilter(this);
    LoginEdit->lineEdit()->installEventFilter(this);
    PasswordEdit->installEventFilter(this);
    newpassword->installEventFilter(this);
}

void TLoginForm::LoadConfig() {
    const LoginConfig c = LoadLoginConfig(m_configPath);
    LoginEdit->clear();
    LoginEdit->addItems(c.users);
    DefUserL = c.DefUser;
    CheckBox1->setChecked(c.NoForm);
    // The password digest is kept only when the form was saved with the box ticked.
    DefPassL = c.NoForm ? c.Pass : QString();
}

void TLoginForm::showEvent(QShowEvent* event) {
    // The name SYSDBA, in any case or spacing, is never preset; the field starts empty.
    if (DefUserL.trimmed().toUpper() == QLatin1String("SYSDBA")) DefUserL.clear();
    // Case-sensitive exact match; setEditText then shows the name even when the list does not hold
    // it.
    LoginEdit->setCurrentIndex(LoginEdit->findText(DefUserL, Qt::MatchFixedString | Qt::MatchCaseSensitive));
    LoginEdit->setEditText(DefUserL);
    PasswordEdit->setText(DefPassL);
    QDialog::showEvent(event);
}

bool TLoginForm::isSetPasswordMode() const {
    // isHidden rather than isVisible, so the mode reads false also while the dialog itself is not
    // shown, as in auto-login.
    return !newpassword->isHidden();
}

void TLoginForm::setPasswordMode(bool on) {
    Label5->setText(on ? QStringLiteral("Укажите новый пароль") : QStringLiteral("Пароль"));
    Label1->setVisible(on);
    newpassword->setVisible(on);
    CheckBox1->setVisible(!on);
    LoginEdit->setEnabled(!on);
    PasswordEdit->clear();
    newpassword->clear();
    PasswordEdit->setFocus(); // the new password, or the password to log in with it
    layout()->activate();     // the dialog takes its new size at once
}

void TLoginForm::askForNewPassword() {
    const auto answer = widgets::ShowMessageBox(
        {QStringLiteral("Первый вход"),
         QStringLiteral(
             "При первом входе в систему \r\nвы должны указать новый пароль.\r\n\r\nВы хотите внести новый "
             "пароль сейчас ?"),
         QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No},
        this);
    if (answer == QMessageBox::Yes) setPasswordMode(true);
}

void TLoginForm::OKBtnClick() {
    // Only a wholly empty field stops here; the name is then trimmed and upper-cased before
    // hashing.
    if (LoginEdit->currentText().isEmpty()) {
        inform(LoginMessage(LoginOutcome::EmptyLogin), this);
        return;
    }
    QString login = LoginEdit->currentText().trimmed().toUpper();
    const QString password = PasswordEdit->text();
    const bool digestTyped = password.size() == kDigestLength;
    QString digest = digestTyped ? password : getHash_U(login, password);
    // In set-password mode OK stores the new password instead of logging in.
    if (isSetPasswordMode()) {
        CheckLogin(digest, login);
        return;
    }
    LoginResult r = lookUp(digest, login);
    // There is no keyboard layout to switch to Latin here: a name typed on the Russian layout that
    // matches nobody is tried once more as the same keys in Latin letters.
    const QString latin = talons::FixKeyboardLayout(login).toUpper();
    // A retry happens only after "wrong name or password" and when the Latin form differs; its
    // result is kept only if it is not the same failure. The digest is made again because it
    // depends on the name.
    if (r.outcome == LoginOutcome::WrongNameOrPassword && latin != login) {
        const QString latinDigest = digestTyped ? password : getHash_U(latin, password);
        const LoginResult second = lookUp(latinDigest, latin);
        if (second.outcome != LoginOutcome::WrongNameOrPassword) {
            LoginEdit->setEditText(latin);
            login = latin;
            digest = latinDigest;
            r = second;
        }
    }
    handle(r, digest, login);
}

// Database errors are shown here and become Failed, so handle() does not report them a second
// time.
LoginResult TLoginForm::lookUp(const QString& digest, const QString& login) {
    try {
        return access::CheckLogin(m_fdb, digest, login, m_serverHost);
    } catch (const db::DbError& e) {
        inform(db::operatorMessage(e), this);
        return {LoginOutcome::Failed, -1};
    }
}

bool TLoginForm::CheckLogin(const QString& digest, const QString& login) {
    // An empty name (the auto-login path) never enters set-password mode.
    if (isSetPasswordMode() && !login.isEmpty()) {
        const QString problem = CheckNewPassword(PasswordEdit->text(), newpassword->text());
        if (!problem.isEmpty()) {
            inform(problem, this);
            return false;
        }
        try {
            SetNewPassword(m_fdb, m_fdb.CurrentUser.IND, login, PasswordEdit->text());
        } catch (const db::DbError& e) {
            inform(db::operatorMessage(e), this);
            return false;
        }
        setPasswordMode(false);
        inform(QStringLiteral("Пароль сменен успешно"), this);
        // Even after a successful change it returns false: the dialog stays open in normal mode
        // and the operator logs in with the new password.
        return false;
    }
    return handle(lookUp(digest, login), digest, login);
}

bool TLoginForm::handle(const LoginResult& r, const QString& digest, const QString& login) {
    switch (r.outcome) {
    case LoginOutcome::Ok:
        // The result is set before the visibility check, so auto-login returns true without
        // touching the remembered list or the config file.
        setResult(QDialog::Accepted);
        if (!login.isEmpty() && isVisible()) {
            QStringList users;
            for (int i = 0; i < LoginEdit->count(); ++i)
                users << LoginEdit->itemText(i);
            const int selected =
                LoginEdit->findText(LoginEdit->currentText(), Qt::MatchFixedString | Qt::MatchCaseSensitive);
            // The list goes out with the index of the typed name, -1 when it is not in the list.
            RememberLogin(users, selected, LoginEdit->currentText());
            // The digest, not the typed password, is written, with the state of "Запомнить
            // данные".
            SaveLoginConfig(m_configPath, LoginEdit->currentText(), digest, CheckBox1->isChecked(), users);
            accept();
        }
        return true;
    case LoginOutcome::NeedsNewPassword:
        askForNewPassword();
        return false;
    case LoginOutcome::Failed:
        return false; // already reported
    default:
        inform(LoginMessage(r.outcome), this);
        return false;
    }
}

bool TLoginForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Enter in the name moves to the password; Ctrl+Delete drops the typed name from the list
        // when it is there exactly.
        if (watched == LoginEdit || watched == LoginEdit->lineEdit()) {
            if (enter) {
                PasswordEdit->setFocus();
                return true;
            }
            if (key->key() == Qt::Key_Delete && key->modifiers() & Qt::ControlModifier) {
                const int selected = LoginEdit->findText(LoginEdit->currentText(),
                                                         Qt::MatchFixedString | Qt::MatchCaseSensitive);
                if (selected >= 0) LoginEdit->removeItem(selected);
                return true;
            }
        } else if ((watched == PasswordEdit || watched == newpassword) && enter) {
            OKBtnClick();
            return true;
        }
    } else if (event->type() == QEvent::MouseButtonPress && watched == PasswordEdit &&
               PasswordEdit->text().size() == kDigestLength) {
        PasswordEdit->clear(); // a remembered digest is replaced, not edited
    }
    return QDialog::eventFilter(watched, event);
}

bool ShowLoginDialog(session::TFDB& fdb, const QString& configPath, const QString& autoLoginHash,
                     const QString& serverHost) {
    TLoginForm form(fdb, configPath, serverHost);
    form.LoadConfig();
    // With an auto-login hash the form is never shown; the result is handle()'s for that hash with
    // an empty name.
    if (!autoLoginHash.isEmpty()) return form.CheckLogin(autoLoginHash, QString());
    return form.exec() == QDialog::Accepted;
}

} // namespace vorlan::access
