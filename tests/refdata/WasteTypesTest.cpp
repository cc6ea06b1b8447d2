// The waste-type catalogue's statements and what a type must be to be stored.
#include "refdata/WasteTypes.h"

#include <gtest/gtest.h>

using namespace vorlan::refdata;

// The select keeps only rows with IND >= 0 and takes no parameters. Insert leaves IND to the
// database and returns it, while refresh, update and delete each address one row by its IND
// parameter.
TEST(WasteTypes, StatementsListOnlyRowsFromZeroAndWriteTheThreeColumns) {
    const vorlan::db::TableStatements s = wasteTypeStatements();
    EXPECT_EQ(s.select.sql, QStringLiteral("SELECT IND,FNAME,CODFKKO,CLASSOP FROM FKKO \r\n where (IND>=0)"));
    EXPECT_TRUE(s.select.params.isEmpty());
    EXPECT_EQ(s.refresh, QStringLiteral("SELECT IND,FNAME,CODFKKO,CLASSOP FROM FKKO \r\n where IND=:IND"));
    EXPECT_EQ(
        s.update,
        QStringLiteral("Update FKKO set\r\nFNAME=:FNAME,CODFKKO=:CODFKKO,CLASSOP=:CLASSOP where ind=:ind"));
    EXPECT_EQ(
        s.insert,
        QStringLiteral(
            "INSERT INTO FKKO (FNAME,CODFKKO,CLASSOP) VALUES (:FNAME,:CODFKKO,:CLASSOP) REtURNING IND;"));
    EXPECT_EQ(s.remove, QStringLiteral("DELETE FROM FKKO where ind=:ind"));
    EXPECT_EQ(hazardClasses(), (QStringList{"3", "4", "5"}));
}

TEST(WasteTypes, ATypeIsStoredOnlyWithAClassADigitCodeAndANameThatFit) {
    // An empty problem means the type would be stored, and an empty name and code pass. The class
    // must be 3 to 5, the code at most 11 digits, and the name at most 250 characters; names of
    // 250 and 251 characters check both sides of that limit.
    const struct {
        const char* name;
        WasteType type;
        QString problem; // empty: stored
    } cases[] = {
        {"all set", {"Отходы", "73111001724", 4}, {}},
        {"empty name and code", {"", "", 3}, {}},
        {"no class", {"Отходы", "1", std::nullopt}, "Укажите класс опасности."},
        {"class outside 3-5", {"Отходы", "1", 6}, "Укажите класс опасности."},
        {"code of 12 digits", {"Отходы", "123456789012", 5}, "Код ФККО — не более 11 цифр."},
        {"code with a letter", {"Отходы", "12a", 5}, "Код ФККО — не более 11 цифр."},
        {"name of 251 characters", {QString(251, u'я'), "1", 5}, "Наименование длиннее 250 знаков."},
        {"name of 250 characters", {QString(250, u'я'), "1", 5}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(wasteTypeProblem(c.type), c.problem);
    }
}
