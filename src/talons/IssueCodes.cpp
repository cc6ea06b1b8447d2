/*
 * Produces the code for each number of a talon issue, checked by decoding it again. Also provides
 * the small conversions an issue writes or prints: number blocks, stored FKKO id lists and
 * waste-type lines.
 */
#include "talons/IssueCodes.h"

#include "talons/DecodeError.h"
#include "talons/TextHelpers.h"

namespace vorlan::talons {

QString issuedTalonCode(TNewTalonData& key, int nomer, const TalonEncoder& encode) {
    // The number is written into the caller's key, so the key keeps the last number after the
    // call. For example, 42 gives "000042".
    key.Talon = PadZeroLeft(QString::number(nomer), 6);
    const QString code = encode ? encode(key) : key.EncodeToString();
    TNewTalonData back;
    // A code that does not decode yields an empty text instead of an exception, as for a mismatch.
    try {
        back.ParseKey(code);
    } catch (const DecodeError&) {
        return {};
    }
    const bool same = back.TalonDT == key.TalonDT && back.TalonDTend == key.TalonDTend &&
                      back.Ver == key.Ver && back.KontragentID == key.KontragentID &&
                      back.PoligonID == key.PoligonID && back.Region == key.Region;
    return same ? code : QString();
}

QList<TalonBlock> talonBlocks(int from, int to, int cut) {
    QList<TalonBlock> blocks;
    int first = from;
    for (int n = from; n <= to; ++n) {
        // A number divisible by cut, or the last number, closes a block; cut must not be 0. For
        // example, 95..205 gives 95..100, 101..150, 151..200 and 201..205. When to < from the loop
        // never runs, so no blocks are returned.
        if (n % cut == 0 || n == to) {
            blocks.append({first, n});
            first = n + 1;
        }
    }
    return blocks;
}

QString fkkoListText(const QList<qint32>& ids) {
    // Ids {3, 17} give "3,17,". The lone "," for no ids reads back through fkkoListIds as an empty
    // list.
    if (ids.isEmpty()) return QStringLiteral(",");
    QString text;
    for (qint32 id : ids)
        text += QString::number(id) + u',';
    return text;
}

QList<qint32> fkkoListIds(const QString& list) {
    QList<qint32> ids;
    for (const QString& part : list.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint32 id = part.trimmed().toInt(&ok);
        if (ok) ids.append(id);
    }
    return ids;
}

QStringList othodLines(const QString& klassOthod) {
    QStringList lines;
    // Empty parts are skipped before counting. For example, "a;;b" gives "a", "b" and one padding
    // "".
    for (const QString& part : klassOthod.split(u';')) {
        if (part.isEmpty()) continue;
        lines.append(part);
        if (lines.size() == 3) break;
    }
    while (lines.size() < 3)
        lines.append(QString());
    return lines;
}

} // namespace vorlan::talons
