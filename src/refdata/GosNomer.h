#pragma once
// The registration plate rule shared by the act card and the vehicle registry.

#include <QString>

namespace vorlan::refdata {

// True when the plate matches, case-sensitively and in full, one of the three plate patterns
// (Cyrillic letter, three digits, two letters, region; two digits, two Cyrillic letters, four
// digits; two digits, two Latin letters, three digits). The commas inside the character classes
// are part of them, so a comma passes where a letter is expected.
bool VerifiGOSNomer(const QString& nomer);

} // namespace vorlan::refdata
