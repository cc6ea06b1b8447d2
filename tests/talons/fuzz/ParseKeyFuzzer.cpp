// libFuzzer target for TKeyData::ParseKey (built with clang only). The input bytes are read as
// UTF-8 text; the landfill of the scanning place is taken from the input's length. Everything
// must be read or raise DecodeError; any other exception, crash or sanitizer report is a finding.
#include "talons/DecodeError.h"
#include "talons/KeyData.h"
#include "talons/ScanDecode.h"
#include "talons/TextHelpers.h"

#include <cstddef>
#include <cstdint>

using namespace vorlan::talons;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return -1;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    static constexpr int kPlaces[] = {0, 5, 7, 48};
    KeyReadingContext context;
    context.decimalSeparator = size % 2 ? u',' : u'.';
    context.now = [] { return QDateTime(QDate(2024, 3, 5), QTime(10, 7)); };

    TKeyData key;
    try {
        const bool recognised = key.ParseKey(text, kPlaces[size % 4], context);
        (void)KeyDataToJson(key, recognised);
    } catch (const DecodeError&) {
    }
    (void)NormalizeDriverName(text);
    (void)FormatGosNomer(text);
    (void)LenientStrToFloat(text, context.decimalSeparator);
    return 0;
}
