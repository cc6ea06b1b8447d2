#pragma once

// Reading a template file for a stored version: what it changes, and the check
// that a Vorlan template (.vrt) loads in the engine before it is stored.

#include <QByteArray>
#include <QString>

#include <optional>

namespace vorlan::reports {

// What loading a file into a template version changes.
struct TemplateFileChange {
    bool replacesBytes = false; // false for ".php" and ".inc" files: REPORT and CRC32 stay
    QByteArray bytes;
    quint32 crc32 = 0;
    QString fileName; // without folder; kept only by a version that has no file name yet
};

// The reason a template does not load in the engine (`key` names it in the
// message), or nothing when it loads.
std::optional<QString> templateProblem(const QByteArray& bytes, const QString& key);

// Reads `path`. A ".vrt" file that the engine cannot load, or a file that
// cannot be read, is refused: nothing is returned and `error` says why.
std::optional<TemplateFileChange> readTemplateFile(const QString& path, QString* error = nullptr);

} // namespace vorlan::reports
