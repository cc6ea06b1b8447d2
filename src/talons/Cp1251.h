#pragma once
// Windows-1251, the 8-bit code page of the texts inside code payloads. Our own exact table, so the
// result does not depend on which converters the Qt build carries (Qt 6.4 names only the Unicode
// encodings and Latin-1 itself; windows-1251 comes from ICU when Qt was built with it).
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace vorlan::talons {

// Every character without a place in the code page becomes "?" (one per code point), the
// substitute Windows writes; there is no best-fit mapping.
QByteArray ToCp1251(const QString& text);

// Every byte has a character: 0x98, which the code page leaves undefined, reads as U+0098 (as
// Windows reads it), so any byte string survives the way back.
QString FromCp1251(QByteArrayView bytes);

} // namespace vorlan::talons
