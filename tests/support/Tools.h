#pragma once
// Outside tools that read what the program printed: poppler renders a PDF page as a scanner would see
// the paper, zbarimg reads the codes on it.
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace vorlan::testing {

// Runs a tool to its end and gives its standard output; `status` gets the exit code (-1 on a crash).
inline QString runTool(const QString& program, const QStringList& args, int* status = nullptr) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(-1);
    if (status) *status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline bool scanToolsPresent() {
    return !QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty();
}

// Renders page `page` (from 1) of `pdf` at 150 dpi to `stem`.png and returns that file.
inline QString renderPage(const QString& pdf, int page, const QString& stem) {
    const QString number = QString::number(page);
    runTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-f"),
             number, QStringLiteral("-l"), number, QStringLiteral("-singlefile"), pdf, stem});
    return stem + QStringLiteral(".png");
}

// The texts of the codes zbarimg finds on an image, one per symbol; empty when it finds none. zbarimg
// guesses the character set of each text, which garbles UTF-8 beyond Latin: see scannedText.
inline QStringList scannedCodes(const QString& png) {
    int status = -1;
    const QString out =
        runTool(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), png}, &status);
    return status == 0 ? out.split(u'\n', Qt::SkipEmptyParts) : QStringList();
}

// The text of the one code on an image, its bytes read as UTF-8; empty when there is none. (Several
// codes on the image would run together.)
inline QString scannedText(const QString& png) {
    int status = -1;
    const QString out =
        runTool(QStringLiteral("zbarimg"),
                {QStringLiteral("--raw"), QStringLiteral("-q"), QStringLiteral("-Sbinary"), png}, &status);
    return status == 0 ? out : QString();
}

} // namespace vorlan::testing
