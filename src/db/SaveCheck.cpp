/*
 * Helpers for the optimistic save check. parseUpdateShape reads a plain keyed update into its
 * table, its key and the column-parameter pairs it writes. lockedRowSql turns that shape into a
 * select of the row, with or without a lock. sameStoredValue compares the re-read values with the
 * ones first read. SaveConflict carries a refusal with a fixed message for each kind, and
 * isLockConflictCode picks out the server codes for a row held elsewhere.
 */
#include "db/SaveCheck.h"

#include <QRegularExpression>

#include <cmath>

namespace vorlan::db {

std::optional<UpdateShape> parseUpdateShape(const QString& sql) {
    static const QRegularExpression statement(
        QStringLiteral(
            R"(^\s*update\s+([A-Za-z_][A-Za-z0-9_$]*)\s+set\s+(.+?)\s+where\s+\(?\s*([A-Za-z_][A-Za-z0-9_$]*)\s*=\s*:([A-Za-z_][A-Za-z0-9_$]*)\s*\)?\s*;?\s*$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression assignment(
        QStringLiteral(R"(^\s*([A-Za-z_][A-Za-z0-9_$]*)\s*=\s*(?::([A-Za-z_][A-Za-z0-9_$]*)|[^:].*)\s*$)"),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = statement.match(sql);
    if (!m.hasMatch()) return std::nullopt;
    // Every name is upper-cased, so later comparisons ignore the case written in the statement.
    UpdateShape shape{m.captured(1).toUpper(), m.captured(3).toUpper(), m.captured(4).toUpper(), {}};
    // The set list is plain "column=:param" or "column=literal" items; anything with brackets or a
    // quoted comma is not a shape this check understands.
    const QString list = m.captured(2);
    if (list.contains(u'(') || list.contains(u'\'')) return std::nullopt;
    // Only column=:param items are kept; a literal assignment passes the match but is dropped,
    // since it has no parameter to compare. Example: "update t set A=:PA, B=0 where (ID=:KID);"
    // gives table T, key ID, param KID and the single assignment (A, PA).
    for (const QString& item : list.split(u',')) {
        const QRegularExpressionMatch a = assignment.match(item);
        if (!a.hasMatch()) return std::nullopt;
        if (!a.captured(2).isEmpty())
            shape.assignments.append({a.captured(1).toUpper(), a.captured(2).toUpper()});
    }
    return shape;
}

QString lockedRowSql(const UpdateShape& shape, const QStringList& columns, bool lock) {
    // With columns A,B on table T keyed by ID=:ID and lock set, this gives "select A,B from T
    // where ID=:ID with lock".
    return QStringLiteral("select %1 from %2 where %3=:%4%5")
        .arg(columns.join(u','), shape.table, shape.keyColumn, shape.keyParam,
             lock ? QStringLiteral(" with lock") : QString());
}

bool isLockConflictCode(long gdsCode) {
    return gdsCode == gds::update_conflict || gdsCode == gds::deadlock || gdsCode == gds::lock_conflict;
}

bool sameStoredValue(const QVariant& a, const QVariant& b) {
    // An invalid variant and a null one both count as null, so they match each other and nothing
    // else.
    const bool aNull = !a.isValid() || a.isNull(), bNull = !b.isValid() || b.isNull();
    if (aNull || bNull) return aNull == bNull;
    const auto isNumber = [](const QVariant& v) {
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Double:
        case QMetaType::Float:
            return true;
        default:
            return false;
        }
    };
    if (isNumber(a) && isNumber(b)) {
        const double x = a.toDouble(), y = b.toDouble();
        // Numbers of any listed type compare as doubles within a relative tolerance of 1e-9: 5 and
        // 5.0 are the same, and so are 1.0 and 1.0000000001 (difference 1e-10, limit about 1e-9).
        return x == y || std::abs(x - y) <= 1e-9 * std::max(std::abs(x), std::abs(y));
    }
    // Other values of one type use QVariant equality; values of differing types are compared by
    // their text.
    if (a.typeId() == b.typeId()) return a == b;
    return a.toString() == b.toString();
}

SaveConflict::SaveConflict(Kind kind, long gdsCode) : DbError(messageOf(kind), gdsCode), m_kind(kind) {}

QString SaveConflict::messageOf(Kind kind) {
    switch (kind) {
    case Kind::Changed:
        return QStringLiteral("Запись изменена другим пользователем после того, как вы ее открыли.\r\n"
                              "Ваши изменения не сохранены: обновите данные и внесите изменения снова.");
    case Kind::Deleted:
        return QStringLiteral("Запись удалена другим пользователем.\r\nВаши изменения не сохранены.");
    case Kind::Locked:
        return QStringLiteral("Запись сейчас изменяет другой пользователь.\r\n"
                              "Ваши изменения не сохранены: повторите сохранение позже.");
    }
    // Reached only for a value outside the three enumerators, which gives an empty message.
    return {};
}

} // namespace vorlan::db
