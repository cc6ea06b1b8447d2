/*
 * Checks CheckLogin and the login dialog TLoginForm against one demo database made for the whole
 * suite. It covers the outcome for each kind of user, what a dialog login writes to USERS and what
 * an automatic login by remembered digest leaves alone. It also covers the first-login flow that
 * sets a password and the form's use of config.ini. The fixture gives each test a new TFDB
 * connection to that database, and check() builds the digest the way the dialog does. Rows changed
 * by one test stay changed for the tests after it.
 */
#include "support/TestDatabase.h"

#include "access/Login.h"
#include "access/LoginConfig.h"
#include "access/ui/TLoginForm.h"
#include "db/NoPasswordHash.h"
#include "db/Query.h"
#include "demo/DemoData.h"
#include "session/TFDB.h"
#include "widgets/MessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vorlan;
using access::LoginOutcome;
using vorlan::testing::ScratchDatabase;

namespace {

// SetUpTestSuite runs once before the first test and TearDownTestSuite once after the last, so all
// tests share demo.
class LoginTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // In the loop below, "starting with" matches by prefix and the digest is built from the
        // prefix itself, so "secret1" fits the user whose name equals it. The empty PROGVERSION
        // keeps these users out of the first-login state, which also needs NOPROG.
        demo = vorlan::testing::newDemoDatabase("login", 20);
        // Known passwords for a few users; the rest keep "no password yet".
        for (const char* name : {"operator27", "group", "carrier", "closed", "virtual", "deleted", "pol1_1"})
            demo->db->executeImmediate(
                QStringLiteral("update USERS set HASH='%1', PROGVERSION='' where USERNAME starting with '%2'")
                    .arg(access::getHash_U(QString::fromLatin1(name), "secret1"), QLatin1String(name)));
    }
    static void TearDownTestSuite() {
        delete demo;
        demo = nullptr;
    }
    void SetUp() override {
        m_fdb = std::make_unique<session::TFDB>(demo->params);
        // A failed connection stops the test here, before any call uses m_fdb.
        ASSERT_TRUE(m_fdb->ConnectDatabase());
    }
    // col is pasted into the statement, so only column names written in the tests go there; the
    // user name is bound.
    QVariant column(const QString& user, const QString& col) {
        db::Transaction tx(m_fdb->database(), db::TransactionMode::ReadCommittedRead);
        db::Query q(m_fdb->database(), tx, QStringLiteral("select %1 from USERS where USERNAME=:U").arg(col));
        q.bind("U", user);
        return q.scalar();
    }
    // The name is upper-cased before hashing; getHash_U ignores the name's case, so the digest
    // equals the one for the stored name. A non-empty name makes this a dialog login, unlike the
    // empty name of an automatic one.
    access::LoginResult check(const QString& login, const QString& password) {
        const QString name = login.trimmed().toUpper(); // as the dialog takes the login box
        return access::CheckLogin(*m_fdb, access::getHash_U(name, password), name, "srv");
    }
    static ScratchDatabase* demo;
    std::unique_ptr<session::TFDB> m_fdb;
};
ScratchDatabase* LoginTest::demo = nullptr;

} // namespace

TEST_F(LoginTest, OutcomesByUserState) {
    struct Case {
        const char* login;
        const char* password;
        LoginOutcome outcome;
    };
    const Case cases[] = {
        {"operator27", "secret1", LoginOutcome::Ok},
        {"  OPERATOR27 ", "secret1", LoginOutcome::Ok}, // blanks and case of the name do not matter
        {"operator27", "wrong", LoginOutcome::WrongNameOrPassword},
        {"nobody", "secret1", LoginOutcome::WrongNameOrPassword},
        {"deleted", "secret1", LoginOutcome::WrongNameOrPassword},
        {"closed", "secret1", LoginOutcome::LoginClosed},
        {"virtual", "secret1", LoginOutcome::LoginNotAllowed},
        {"pol1_1", "secret1", LoginOutcome::LoginNotAllowed},    // a landfill operator
        {"admin", "anything", LoginOutcome::NeedsNewPassword},   // no password yet: any password
        {"' or 1=1 --", "x", LoginOutcome::WrongNameOrPassword}, // bound, never pasted into the statement
    };
    // The outcomes are compared as int so that a failing case prints numbers.
    for (const auto& c : cases)
        EXPECT_EQ(int(check(QString::fromLatin1(c.login), QString::fromLatin1(c.password)).outcome),
                  int(c.outcome))
            << c.login;
}

// The register's group jobs let only user 6 renumber acts: the demo data has an operator there who can
// log in.
TEST_F(LoginTest, DemoUserSixIsAnOperator) {
    const auto r = check("group", "secret1");
    ASSERT_EQ(r.outcome, LoginOutcome::Ok);
    EXPECT_EQ(r.userInd, 6);
    EXPECT_EQ(m_fdb->CurrentUser.INTERFASEID, 1);
}

TEST_F(LoginTest, LandfillOperatorCannotLogIn) {
    // The pol1 user is looked up in the demo data rather than named, and is given the password
    // first, so the refusal comes from its kind and not from a wrong password.
    db::Transaction tx(m_fdb->database(), db::TransactionMode::ReadCommittedRead);
    db::Query q(m_fdb->database(), tx,
                "select first 1 USERNAME from USERS where INTERFASEID=3 and USERNAME starting with 'pol1'");
    const QString op = q.scalar().toString();
    tx.commit();
    ASSERT_FALSE(op.isEmpty());
    m_fdb->execEdit("update USERS set HASH=:H, PROGVERSION='' where USERNAME=:U",
                    {{"H", access::getHash_U(op, "secret1")}, {"U", op}});
    EXPECT_EQ(check(op, "secret1").outcome, LoginOutcome::LoginNotAllowed);
}

// A dialog login stamps LASTACCESS, writes the server passed by check(), "srv", into SERVER_IP and
// clears PROGVERSION.
TEST_F(LoginTest, SuccessFillsCurrentUserAndWritesAccess) {
    const auto r = check("carrier", "secret1");
    ASSERT_EQ(r.outcome, LoginOutcome::Ok);
    const auto& u = m_fdb->CurrentUser;
    EXPECT_EQ(u.USERNAME, "carrier");
    EXPECT_EQ(u.INTERFASEID, 2);
    EXPECT_EQ(u.HASH, access::getHash_U("carrier", "secret1"));
    ASSERT_TRUE(u.Carrier._id.has_value());
    EXPECT_GT(*u.Carrier._id, 0);
    EXPECT_FALSE(u.Carrier.Name.isEmpty());
    EXPECT_EQ(u.REGION, 27);
    EXPECT_FALSE(column("carrier", "LASTACCESS").isNull());
    EXPECT_EQ(column("carrier", "SERVER_IP").toString(), "srv");
    EXPECT_EQ(column("carrier", "PROGVERSION").toString(), "");
}

TEST_F(LoginTest, AutomaticLoginTouchesNothing) {
    // LASTACCESS and SERVER_IP are first set to known values so that any write by the login would
    // show.
    m_fdb->execEdit("update USERS set LASTACCESS=null, SERVER_IP='before' where USERNAME='operator27'");
    const QString digest = access::getHash_U("operator27", "secret1");
    // An empty name makes CheckLogin find the user by the digest alone, as for a remembered login.
    auto r = access::CheckLogin(*m_fdb, digest, QString(), "srv");
    EXPECT_EQ(r.outcome, LoginOutcome::Ok);
    EXPECT_TRUE(column("operator27", "LASTACCESS").isNull());
    EXPECT_EQ(column("operator27", "SERVER_IP").toString(), "before");
    // The digest that marks no password yet cannot be used for an automatic login, and a digest
    // that no user has is refused as a wrong name or password.
    EXPECT_EQ(access::CheckLogin(*m_fdb, QString::fromLatin1(db::NoPasswordHash), QString(), "").outcome,
              LoginOutcome::PasswordSetupUnavailable);
    EXPECT_EQ(access::CheckLogin(*m_fdb, "0123456789ABCDEF0123456789ABCDEF", QString(), "").outcome,
              LoginOutcome::WrongNameOrPassword);
}

TEST_F(LoginTest, NoPasswordHashWithoutNoprogCannotLogIn) {
    m_fdb->execEdit("update USERS set HASH=:H, PROGVERSION='' where USERNAME='operator63'",
                    {{"H", QString::fromLatin1(db::NoPasswordHash)}});
    // Without NOPROG in PROGVERSION the no-password digest counts as an ordinary wrong one, so no
    // password is accepted.
    EXPECT_EQ(check("operator63", "anything").outcome, LoginOutcome::WrongNameOrPassword);
}

TEST_F(LoginTest, FirstLoginThroughTheDialogSetsPasswordAndRemembers) {
    QTemporaryDir dir;
    const QString ini = dir.path() + "/config.ini";
    // The no-password digest together with NOPROG puts operator in the first-login state, which
    // the dialog turns into setting a password.
    m_fdb->execEdit("update USERS set HASH=:H, PROGVERSION='NOPROG' where USERNAME='operator'",
                    {{"H", QString::fromLatin1(db::NoPasswordHash)}});
    access::TLoginForm form(*m_fdb, ini, "srv");
    form.LoadConfig();
    form.show();
    auto* login = form.findChild<QComboBox*>("LoginEdit");
    auto* password = form.findChild<QLineEdit*>("PasswordEdit");
    auto* confirm = form.findChild<QLineEdit*>("newpassword");
    auto* remember = form.findChild<QCheckBox*>("CheckBox1");
    ASSERT_TRUE(login && password && confirm && remember);
    // A dialog border without system buttons, of the size of what it shows.
    EXPECT_FALSE(form.windowFlags() &
                 (Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint));
    const QSize normalSize = form.size();
    EXPECT_EQ(form.minimumSize(), normalSize);
    EXPECT_EQ(form.maximumSize(), normalSize);

    {
        // An interceptor with no queued answers only records the messages; one is expected for the
        // empty login.
        widgets::MessageInterceptor messages;
        login->setEditText("");
        form.OKBtnClick();
        ASSERT_EQ(messages.requests().size(), 1);
        EXPECT_EQ(messages.requests()[0].text, "Необходимо указать логин");
    }
    {
        // The first-login question is answered Yes; its default is No, so Enter alone would not
        // set a password.
        widgets::MessageInterceptor messages({QMessageBox::Yes});
        login->setEditText("operator");
        password->setText("whatever");
        form.OKBtnClick();
        ASSERT_EQ(messages.requests().size(), 1);
        EXPECT_EQ(messages.requests()[0].caption, "Первый вход");
        EXPECT_EQ(messages.requests()[0].defaultButton, QMessageBox::No);
        EXPECT_TRUE(form.isSetPasswordMode());
        EXPECT_FALSE(login->isEnabled());
        EXPECT_TRUE(password->text().isEmpty());
        EXPECT_EQ(form.focusWidget(), password);
        EXPECT_GT(form.height(), normalSize.height()) << "room for the confirmation";
    }
    {
        // Three tries on one interceptor: three characters are below the minimum of five, then the
        // confirmation differs in its last character, then both match. Each try gives exactly one
        // message.
        widgets::MessageInterceptor messages;
        password->setText("abc");
        confirm->setText("abc");
        form.OKBtnClick();
        password->setText("abcdef");
        confirm->setText("abcdeX");
        form.OKBtnClick();
        password->setText("abcdef");
        confirm->setText("abcdef");
        form.OKBtnClick();
        ASSERT_EQ(messages.requests().size(), 3);
        EXPECT_EQ(messages.requests()[0].text, "Пароль должен состоять минимум из 5 символов");
        EXPECT_EQ(messages.requests()[1].text, "Пароль и подтверждение пароля должны совпадать");
        EXPECT_EQ(messages.requests()[2].text, "Пароль сменен успешно");
        EXPECT_FALSE(form.isSetPasswordMode());
        EXPECT_EQ(form.focusWidget(), password) << "the user logs in with the new password next";
        EXPECT_EQ(form.size(), normalSize) << "back to the size of the normal mode";
    }
    // The new digest is built from the lower-case name as stored; since the name's case does not
    // change the digest, it matches what check() would build.
    EXPECT_EQ(column("operator", "HASH").toString(), access::getHash_U("operator", "abcdef"));
    EXPECT_EQ(column("operator", "USERID").toInt(), column("operator", "IND").toInt());
    EXPECT_EQ(column("operator", "PROGVERSION").toString(), "NOPROG"); // until the next login

    // Logging in with the new password clears NOPROG, and with remember unticked the file gets the
    // name and the list but no digest.
    widgets::MessageInterceptor none;
    password->setText("abcdef");
    remember->setChecked(false);
    form.OKBtnClick();
    EXPECT_TRUE(none.requests().isEmpty());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(column("operator", "PROGVERSION").toString(), "");
    const access::LoginConfig saved = access::LoadLoginConfig(ini);
    EXPECT_EQ(saved.DefUser, "operator");
    EXPECT_EQ(saved.users, QStringList{"operator"});
    EXPECT_TRUE(saved.Pass.isEmpty()); // not ticked: the digest is not written
}

TEST_F(LoginTest, NameTypedOnRussianLayoutLogsIn) {
    QTemporaryDir dir;
    access::TLoginForm form(*m_fdb, dir.path() + "/config.ini", "");
    form.LoadConfig();
    form.show();
    widgets::MessageInterceptor messages;
    form.findChild<QComboBox*>("LoginEdit")
        ->setEditText(QString::fromUtf8("щзукфещк27")); // "operator27" keys
    form.findChild<QLineEdit*>("PasswordEdit")->setText("secret1");
    // check() is not used here: the dialog turns the Cyrillic letters into the name itself, and
    // the login then passes with no message.
    form.OKBtnClick();
    EXPECT_TRUE(messages.requests().isEmpty());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(m_fdb->CurrentUser.USERNAME, "operator27");
}

TEST_F(LoginTest, RememberedDigestLogsInOnlyWithNoForm) {
    QTemporaryDir dir;
    const QString ini = dir.path() + "/config.ini";
    access::SaveLoginConfig(ini, "operator27", access::getHash_U("operator27", "secret1"), true,
                            {"operator27"});
    access::TLoginForm form(*m_fdb, ini, "");
    form.LoadConfig();
    form.show(); // fills the boxes from the file
    // The password box holds the remembered digest itself, 32 characters, and OKBtnClick logs in
    // with it without a typed password.
    EXPECT_EQ(form.findChild<QLineEdit*>("PasswordEdit")->text().size(), 32);
    widgets::MessageInterceptor messages;
    form.OKBtnClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
}
