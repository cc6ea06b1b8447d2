#pragma once
// Base64 with the URL-safe alphabet of RFC 4648 section 5, without padding or line breaks.
#include <QByteArray>
#include <QString>
#include <QStringView>

namespace vorlan::talons {

QString EncodeBase64Url(const QByteArray& bytes);

// Strict reading: every character must be one of A-Z a-z 0-9 "-" "_"; no padding, blanks or
// line breaks; a length of 4k+1 characters cannot be Base64 at all. Bits left over in the last
// character are ignored. Throws DecodeError on anything else. The empty text gives no bytes.
QByteArray DecodeBase64Url(QStringView text);

} // namespace vorlan::talons
