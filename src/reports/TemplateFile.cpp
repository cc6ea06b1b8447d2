/*
 * Reads a template file into the change a stored version takes, with a load check of .vrt files in
 * a throwaway report.
 */
#include "reports/TemplateFile.h"

#include "db/DefaultTemplates.h"
#include "reports/engine/Report.h"

#include <QFile>
#include <QFileInfo>

namespace vorlan::reports {
namespace {

// Files whose bytes the template window never stores (the file name is still taken).
bool keepsStoredBytes(const QFileInfo& file) {
    const QString suffix = file.suffix().toLower();
    // Case-insensitive: .PHP and .Inc count too.
    return suffix == QLatin1String("php") || suffix == QLatin1String("inc");
}

bool isVorlanTemplate(const QFileInfo& file) {
    return file.suffix().compare(QLatin1String("vrt"), Qt::CaseInsensitive) == 0;
}

} // namespace

std::optional<QString> templateProblem(const QByteArray& bytes, const QString& key) {
    Report report;
    if (report.loadFromData(bytes, key)) return std::nullopt;
    return report.errorString();
}

std::optional<TemplateFileChange> readTemplateFile(const QString& path, QString* error) {
    const QFileInfo info(path);
    TemplateFileChange change;
    change.fileName = info.fileName();
    // These files are not opened: bytes stay empty, replacesBytes false and crc32 zero.
    if (keepsStoredBytes(info)) return change;

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Файл «%1» не открыт: %2").arg(info.fileName(), file.errorString());
        return std::nullopt;
    }
    change.bytes = file.readAll();
    if (isVorlanTemplate(info)) {
        // Only .vrt files are load-checked; other suffixes are stored as read. The key is the name
        // without its last suffix: report.v2.vrt gives report.v2.
        if (const auto problem = templateProblem(change.bytes, info.completeBaseName())) {
            if (error) *error = QStringLiteral("Файл «%1» не загружен: %2").arg(info.fileName(), *problem);
            return std::nullopt;
        }
    }
    change.replacesBytes = true;
    // The checksum is of exactly the bytes that will be stored.
    change.crc32 = db::crc32Of(change.bytes);
    return change;
}

} // namespace vorlan::reports
