#pragma once
// Text routines of the codes: keyboard-layout repair of scanned text, the transliteration
// tables of driver names and plates, driver-name normalisation, plate spacing, padding and the
// lenient decimal reading of the older act payloads.
#include <QChar>
#include <QString>
#include <QStringView>

#include <optional>

namespace vorlan::talons {

// Replaces the characters a scanner types under the Russian keyboard layout by those of the
// Latin layout on the same keys ("ЕФДЩТ1" -> "TALON1"); all other characters stay.
QString FixKeyboardLayout(const QString& text);

// Lower-case Cyrillic letters to the code characters (а->a ... ё->0, ж->1, ц->№, ы->$, э->*);
// everything else, upper-case Cyrillic included, stays.
QString TranslitToCode(const QString& text);
// The reverse of the whole table; "c", "h", "j", "q", "w", "2" and all others stay.
QString TranslitFromCode(const QString& text);
// The reverse for plates: only the Latin letters of the table except "f"; digits and signs stay.
QString TranslitLettersFromCode(const QString& text);

// "иванов  ии" -> "Иванов И.И.", "ПЕТРОВ П,П" -> "Петров П.П.".
QString NormalizeDriverName(const QString& text);

// Blanks for printing: "А123ВС63" -> "А 123 ВС 63". A blank is inserted before a character only
// when that character exists.
QString FormatGosNomer(const QString& text);

// Prefixes "0" up to width, adding at most 16; a text at or above the width is unchanged.
QString PadZeroLeft(const QString& text, int width);
// Appends blanks up to width, adding at most 22; a text at or above the width is unchanged.
QString PadBlankRight(const QString& text, int width);

// The lenient decimal of the older payloads, read with the workstation's decimal separator
// given explicitly: "," and "." become the separator, ".5" reads 0.5, the text is cut at the
// first other character (the last character is never examined). Empty text gives 0; a rest that
// still is not a number (e.g. "-", "1-2", "1.2.3") gives nullopt.
std::optional<double> LenientStrToFloat(const QString& text, QChar decimalSeparator);

// The decimal separator of the system locale (the workstation setting); "." when it has none.
QChar WorkstationDecimalSeparator();

// A decimal integer as the older payloads write it: optional leading blanks, an optional sign
// and at least one digit, nothing after; nullopt otherwise or outside the 32-bit range.
std::optional<qint32> StrictStrToInt(QStringView text);

} // namespace vorlan::talons
