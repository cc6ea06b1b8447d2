/*
 * Checks the three SQL helpers apart from any report. substitutePlaceholders pastes {NAME}
 * fragments and keeps or drops {?NAME}...{/NAME} sections through a lookup callback.
 * parameterNames lists the :NAME parameters a statement uses, and collectParameters turns those
 * names plus the declared parameters into the value map through an evaluate callback. Every test
 * walks a table of cases and prints the input SQL with any failure, so a broken case is easy to
 * find.
 */
#include "reports/engine/QuerySql.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace vorlan::reports;

namespace {

// Answers each name the way substitutePlaceholders expects: two program fragments, one fragment
// that is a null string, and GOS_NOMER as plain text whose quotes would change the statement if
// pasted. Any other name gets a default value, which the error test below expects to read as not
// set.
PlaceholderText lookup(const QString& name) {
    using Kind = PlaceholderText::Kind;
    if (name == QLatin1String("TarifSQL"))
        return {Kind::SqlFragment, QStringLiteral(" and (D.TARIF in (0,1,2,3)) ")};
    if (name == QLatin1String("PoligonSFilter")) return {Kind::SqlFragment, QStringLiteral("101,102")};
    if (name == QLatin1String("Empty")) return {Kind::SqlFragment, QString()};
    if (name == QLatin1String("GOS_NOMER")) return {Kind::PlainText, QStringLiteral("x' or '1'='1")};
    return {};
}

} // namespace

TEST(QuerySql, PlaceholdersTakeTheVariablesText) {
    struct Case {
        const char* sql;
        const char* expected;
    };
    // Traced through the last case: the first {?Empty} section goes with its newlines, the
    // {?TarifSQL} section keeps only its body d, and the second {?Empty} section goes, so a, c and
    // d remain. Braces holding blanks, or a name starting with a digit, are left as written.
    const Case cases[] = {
        {"select * from SCAN_DATA D where (1=1){TarifSQL}",
         "select * from SCAN_DATA D where (1=1) and (D.TARIF in (0,1,2,3)) "},
        {"where D.POLIGON in ({PoligonSFilter}) and D.CARRIER in ({PoligonSFilter})",
         "where D.POLIGON in (101,102) and D.CARRIER in (101,102)"},
        {"select 1 from RDB$DATABASE{Empty}", "select 1 from RDB$DATABASE"},
        {"no placeholders at all", "no placeholders at all"},
        {"braces { not a name } and {1x}", "braces { not a name } and {1x}"},
        // Optional sections: kept while their fragment has text, dropped when it is empty.
        {"where (1=1){?PoligonSFilter} and D.POLIGON in ({PoligonSFilter}){/PoligonSFilter}",
         "where (1=1) and D.POLIGON in (101,102)"},
        {"where (1=1){?Empty} and D.CARRIER in ({Empty}){/Empty} order by 1", "where (1=1) order by 1"},
        {"a{?Empty}\nb\n{/Empty}c{?TarifSQL}d{/TarifSQL}{?Empty}e{/Empty}", "acd"},
    };
    for (const Case& c : cases) {
        // No error pointer is passed here; the argument is optional.
        const auto sql = substitutePlaceholders(QString::fromUtf8(c.sql), lookup);
        ASSERT_TRUE(sql.has_value()) << c.sql;
        EXPECT_EQ(sql->toStdString(), c.expected) << c.sql;
    }
}

TEST(QuerySql, OnlyProgramFragmentsArePasted) {
    struct Case {
        const char* sql;
        const char* error; // part of the message
    };
    // The third case fails as a whole even though TarifSQL alone would paste, and its message
    // points to a :GOS_NOMER parameter instead. A plain-text name is refused as a section
    // condition too.
    const Case cases[] = {
        {"where {Missing}", "переменная «Missing» для {Missing} в тексте запроса не задана"},
        {"where D.GOS_NOMER = '{GOS_NOMER}'", "переменная «GOS_NOMER» — обычный текст"},
        {"where (1=1){TarifSQL} and D.GOS_NOMER = '{GOS_NOMER}'", "параметром :GOS_NOMER"},
        {"where (1=1){?GOS_NOMER} and 1=1{/GOS_NOMER}", "переменная «GOS_NOMER» — обычный текст"},
        {"where (1=1){?Missing} and 1=1{/Missing}", "переменная «Missing» для {Missing}"},
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_FALSE(substitutePlaceholders(QString::fromUtf8(c.sql), lookup, &error).has_value()) << c.sql;
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.error))) << c.sql << ": " << error.toStdString();
    }
}

TEST(QuerySql, ParameterNamesSkipLiteralsAndComments) {
    struct Case {
        const char* sql;
        QStringList expected;
    };
    const Case cases[] = {
        {"select * from T where A=:DT1 and B between :DT1 and :DT2", {"DT1", "DT2"}},
        {"select ':NOT', \":NOTEITHER\" from T -- :COMMENT\nwhere X=:X /* :BLOCK */", {"X"}},
        {"select 'it''s :NOT' from T where Y=:y", {"y"}},
        {"select cast(:A as date) from T where B=:a", {"A"}},
        {"select 1 from T", {}},
        {"time '10:30'", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parameterNames(QString::fromUtf8(c.sql)), c.expected) << c.sql;
}

TEST(QuerySql, ParametersComeFromTheirExpressionsOrStoredValues) {
    const std::vector<QueryParam> declared = {
        {QStringLiteral("DT1"), QStringLiteral("DT1"), {}},
        {QStringLiteral("poligon"), QStringLiteral("  "), QVariant(101)}, // blank expression: stored value
        {QStringLiteral("EMPTY"), QStringLiteral("''"), {}},              // empty value: left unset
        {QStringLiteral("NULLED"), QStringLiteral("null"), {}},
        {QStringLiteral("UNUSED"), QStringLiteral("1"), {}},
    };
    QStringList evaluated;
    const auto evaluate = [&evaluated](const QueryParam& p) -> QVariant {
        evaluated << p.name;
        if (p.expression == QLatin1String("DT1")) return QDateTime(QDate(2024, 3, 1), QTime(0, 0));
        if (p.expression == QLatin1String("''")) return QString();
        return {};
    };
    // Result keys follow the SQL's spelling. Declared poligon matches POLIGON without case, and
    // its blank expression means the stored 101 is used without calling evaluate. EMPTY evaluates
    // to an empty string and NULLED to an invalid value, so both are left out; UNDECLARED has no
    // declaration and UNUSED is never named, so neither appears.
    const QVariantMap params =
        collectParameters({QStringLiteral("DT1"), QStringLiteral("POLIGON"), QStringLiteral("EMPTY"),
                           QStringLiteral("NULLED"), QStringLiteral("UNDECLARED")},
                          declared, evaluate);
    EXPECT_EQ(params.keys(), (QStringList{"DT1", "POLIGON"}));
    EXPECT_EQ(params.value("DT1").toDateTime(), QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
    EXPECT_EQ(params.value("POLIGON").toInt(), 101);
    EXPECT_EQ(evaluated, (QStringList{"DT1", "EMPTY", "NULLED"}))
        << "only named parameters with an expression run";
}
