/*
 * Tests the user dialog helpers. checkUserFields validates fields in a fixed order and trims
 * login, password and e-mail in place. The letter strip is checked for its cell geometry and hit
 * testing, along with group changes of a rights string and the operator card code. The autologin
 * digest reaches a started program through its environment rather than its arguments, and
 * readCommandLine consumes that variable.
 */
#include "access/Users.h"

#include "app/CommandLine.h"

#include <gtest/gtest.h>

using namespace vorlan::access;

// The error checks run interface, then polygon for interface 3, then region, then name, then
// login, and only the first failing one is reported. The e-mail check only warns, and its warning
// appears only once the checks get past the region, as the cases with "bad" show. A disabled
// stored interface outside the list is not checked. A login of blanks counts as missing.
TEST(UserChecks, OrderOfTheDialogsChecks) {
    struct Case {
        int interfaceId;
        bool interfaceEnabled;
        int region, poligon;
        const char* fio;
        const char* login;
        const char* email;
        const char* warning;
        const char* error;
    };
    const char* noPoligon = "Необходимо указать конкретный Полигон";
    const char* noInterface = "Необходимо указать интерфейс под которым будет работать пользователь";
    const char* noRegion = "Необходимо указать регион для пользователя";
    const char* badMail = "Email пользователя указан не верно";
    const char* noFio = "Необходимо указать ФИО пользователя";
    const char* noLogin = "Необходимо указать все параметры";
    const Case cases[] = {
        {1, true, 27, 0, "Иванов", "ivanov", "ivanov@mail.ru", "", ""},
        // Each check hides the ones after it; the e-mail only warns.
        {3, true, 0, 0, "", "", "bad", "", noPoligon},
        {3, true, 27, 5, "Иванов", "pol", "", "", ""},
        {-1, true, 0, 0, "", "", "", "", noInterface},
        {-1, false, 27, 0, "Иванов", "x", "", "", ""}, // a stored type outside the list stays
        {1, true, 0, 0, "", "", "bad", "", noRegion},
        {1, true, 63, 0, "", "", "user@host", badMail, noFio},
        {1, true, 63, 0, "Иванов", "  ", "USER@Mail.RU", "", noLogin},
        {1, true, 63, 0, "Иванов", "x", "a.b-c_d@host.example.travel", "", ""},
        {1, true, 63, 0, "Иванов", "x", "user@host.c", badMail, ""},
        {1, true, 63, 0, "Иванов", "x", "  Some One <one@mail.ru>  ", "", ""}, // found anywhere in the text
    };
    for (const Case& c : cases) {
        UserFields f;
        f.interfaceId = c.interfaceId;
        f.interfaceEnabled = c.interfaceEnabled;
        f.region = c.region;
        f.poligonId = c.poligon;
        f.fio = QString::fromUtf8(c.fio);
        f.login = QString::fromUtf8(c.login);
        f.email = QString::fromUtf8(c.email);
        const UserCheck check = checkUserFields(f);
        EXPECT_EQ(check.warning, QString::fromUtf8(c.warning)) << c.login << " " << c.email;
        EXPECT_EQ(check.error, QString::fromUtf8(c.error)) << c.login << " " << c.email;
    }
    // checkUserFields takes the fields by reference and trims login, password and e-mail in place,
    // so the caller stores the trimmed values.
    UserFields f;
    f.interfaceId = 1;
    f.region = 27;
    f.fio = QStringLiteral("Иванов");
    f.login = QStringLiteral(" ivanov ");
    f.password = QStringLiteral(" secret ");
    f.email = QStringLiteral(" a@b.ru ");
    checkUserFields(f);
    EXPECT_EQ(f.login + u'|' + f.password + u'|' + f.email, QStringLiteral("ivanov|secret|a@b.ru"));
}

// Cells are numbered from 1, so cell n starts at x = 3 + (n - 1) * 22. Cell 31 thus starts at 663,
// and letterCellAt gives 0 for gaps and past the strip. For example, x = 22 is the last pixel of
// cell 1, 23 and 24 fall in the gap, and 25 starts cell 2.
TEST(UserList, LetterStripCells) {
    EXPECT_EQ(letterStrip().size(), 31);
    EXPECT_EQ(letterStrip()[28], u'*');
    EXPECT_EQ(letterStrip()[30], u'Х');
    const int w = 12; // the width of "Ш": cells of 20 with 2 between, 3 before the first
    EXPECT_EQ(letterCellRect(1, w, 30), QRect(3, 0, 20, 30));
    EXPECT_EQ(letterCellRect(31, w, 30), QRect(3 + 30 * 22, 0, 20, 30));
    struct Hit {
        int x, cell;
    };
    for (const Hit h : {Hit{0, 0}, Hit{3, 1}, Hit{22, 1}, Hit{23, 0}, Hit{25, 2}, Hit{3 + 30 * 22 + 19, 31},
                        Hit{3 + 31 * 22, 0}})
        EXPECT_EQ(letterCellAt(h.x, w), h.cell) << h.x;
}

// Adding merges the selected entries into sections already present and appends new sections after
// them. Removing drops the selected entries and any section left empty. An empty selection, or
// sections the rights do not hold, leaves the string as it was.
TEST(UserList, GroupChangeOfRights) {
    struct Case {
        const char* rights;
        const char* selected;
        bool add;
        const char* result;
    };
    const Case cases[] = {
        {"", "a(x.0)", true, "a(x.0)"},
        {"a(x.0),b(y.1)", "a(z.6),c(w.0)", true, "a(x.0,z.6),b(y.1),c(w.0)"},
        {"a(x.0,z.6),b(y.1)", "a(x.0),b(y.1)", false, "a(z.6)"},
        {"a(x.0)", "", false, "a(x.0)"},
        {"a(x.0)", "c(q.0)", false, "a(x.0)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(groupRightsChange(c.rights, c.selected, c.add), c.result) << c.rights << " " << c.selected;
}

TEST(UserList, OperatorCardCode) {
    // The code is "u1", the two numbers and the login in lower case, ended by "|".
    EXPECT_EQ(operatorCardCode(42, 7, QStringLiteral("Pol7_1")), QStringLiteral("u1 42 7 pol7_1|"));
    // Cyrillic letters of a login turn into the code letters the landfill scanner reads.
    EXPECT_EQ(operatorCardCode(5, 0, QStringLiteral("Аб")), QStringLiteral("u1 5 0 ab|"));
}

// userProcessArguments never carries the autologin digest, and userProcessEnvironment passes it
// under kAutoLoginVariable. readCommandLine takes the \autologin argument's value over the
// variable and falls back to the variable. In every case it removes the variable afterwards.
TEST(UserList, DigestHandedToTheProgramThroughItsEnvironment) {
    EXPECT_FALSE(userProcessArguments().join(u' ').contains(QStringLiteral("autologin")));
    const QString digest = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
    EXPECT_EQ(userProcessEnvironment(digest).value(QLatin1String(kAutoLoginVariable)), digest);

    struct Case {
        QStringList arguments;
        const char* environment; // null: not set
        const char* digest;
    };
    const Case cases[] = {
        {{QStringLiteral("\\noupdate")}, "FROMENV", "FROMENV"},
        {{QStringLiteral("\\autologin"), QStringLiteral("FROMARGS")}, "FROMENV", "FROMARGS"},
        {{QStringLiteral("\\autologin"), QStringLiteral("FROMARGS")}, nullptr, "FROMARGS"},
        {{}, nullptr, ""},
    };
    for (const Case& c : cases) {
        // The variable is set or unset before each case, so one case's state cannot carry into the
        // next.
        if (c.environment)
            qputenv(kAutoLoginVariable, c.environment);
        else
            qunsetenv(kAutoLoginVariable);
        EXPECT_EQ(vorlan::app::readCommandLine(c.arguments).AutoLoginHash, QString::fromLatin1(c.digest));
        EXPECT_FALSE(qEnvironmentVariableIsSet(kAutoLoginVariable))
            << "a copy started later does not inherit it";
    }
}
