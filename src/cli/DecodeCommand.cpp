// decode [--poligon N] TEXT: what a scanned text carries, as one JSON object on stdout.
#include "cli/Commands.h"

#include "talons/ScanDecode.h"

#include <QJsonDocument>
#include <climits>
#include <cstdio>

namespace vorlan::cli {
namespace {

// A text that cannot be decoded is a wrong value given to the command: status 2.
int decode(const QString& text, int poligon) {
    try {
        const QJsonObject json =
            talons::DecodeScannedText(text, poligon, talons::KeyReadingContext::Workstation());
        const QByteArray bytes = QJsonDocument(json).toJson(QJsonDocument::Indented);
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
        return 0;
    } catch (const talons::DecodeError& e) {
        printErr(QString::fromUtf8(e.what()));
        return 2;
    }
}

std::function<int()> readDecode(const QCommandLineParser& parser) {
    const int poligon = int(integerOption(parser, QStringLiteral("poligon"), INT_MIN, INT_MAX, 0));
    return [text = parser.positionalArguments().constFirst(), poligon] { return decode(text, poligon); };
}

} // namespace

CommandSpec decodeCommand() {
    return {QStringLiteral("decode"),
            QStringLiteral("Read one scanned text (talon, card or act code) and print its fields as JSON."),
            {{QStringLiteral("poligon"), QStringLiteral("N"),
              QStringLiteral("The landfill of the scanning place (0: not known).")}},
            {{QStringLiteral("TEXT"),
              QStringLiteral("The scanned text; put -- before a text that begins with -.")}},
            false,
            readDecode};
}

} // namespace vorlan::cli
