#include "app/Translations.h"

#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace vorlan::app {

bool SetUpUserInterfaceTexts(QCoreApplication& app) {
    // On X11 Qt appends " — " and the display name to every top-level title; an empty display name
    // leaves each title as its window sets it.
    QGuiApplication::setApplicationDisplayName(QString());
    auto* qtTexts = new QTranslator(&app);
    if (!qtTexts->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"),
                       QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete qtTexts;
        return false;
    }
    return QCoreApplication::installTranslator(qtTexts);
}

} // namespace vorlan::app
