#pragma once
// The codes of issued talons: one code per number with the read-back check, and the cutting of a
// range of numbers into the blocks that are written together.
#include "talons/TalonCodes.h"

#include <QList>
#include <QString>

#include <functional>

namespace vorlan::talons {

// Encodes a talon; the issue passes its own encoder in tests.
using TalonEncoder = std::function<QString(const TNewTalonData&)>;

// The code of talon number `nomer` of the issue described by `key`: key.Talon := the number with
// leading zeros to six digits, then the code is encoded and read back. An empty text when the read
// back TalonDT, TalonDTend, Ver, KontragentID, PoligonID or Region differ from `key` (or the code
// does not read at all): no talon is written or printed for that number.
QString issuedTalonCode(TNewTalonData& key, int nomer, const TalonEncoder& encode = {});

// Numbers from..to (inclusive) of one written block.
struct TalonBlock {
    int from = 0;
    int to = 0;
    bool operator==(const TalonBlock&) const = default;
};

// A range cut after every number divisible by `cut` (50 for municipal talons): 1..120 gives 1..50,
// 51..100, 101..120; 30..49 one block. Empty when to < from.
QList<TalonBlock> talonBlocks(int from, int to, int cut = 50);

// FKKO_LIST of an industrial talon: each id followed by ",", or "," when there are none.
QString fkkoListText(const QList<qint32>& ids);
// The ids of a stored FKKO_LIST in order (empty and non-numeric parts dropped).
QList<qint32> fkkoListIds(const QString& list);

// The printed waste type lines: the first three non-empty parts of klass_othod split at ";", with
// empty texts for missing parts.
QStringList othodLines(const QString& klassOthod);

} // namespace vorlan::talons
