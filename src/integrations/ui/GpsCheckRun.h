#pragma once
// The GPS track check run from an act register: every listed act in list order, with a progress box
// (act n of N and the codes so far) whose "Стоп" ends the run between acts. The window stays
// responsive while the tracking server answers; each checked act's row is reloaded.

#include "integrations/WialonSettings.h"

#include <QMap>
#include <QString>

namespace vorlan::acts {
class TScanAktForm;
}

namespace vorlan::integrations {

// The caption of the menu item, and of the progress box and the summary.
inline constexpr char kGpsCheckCaption[] = "Проверить трек из Wialon";
inline constexpr char kGpsProgressCaption[] = "Проверка треков Wialon";

// The text of the progress box after `done` of `total` acts with these counts per code.
QString gpsProgressText(int done, int total, const QMap<int, int>& counts);
// What a finished or stopped run did: "Проверено актов: n из N" and the acts of each code.
QString gpsSummaryText(int done, int total, const QMap<int, int>& counts);

// Runs the check over the register's listed acts and shows what it did when it ends or is stopped.
// A refused login, missing token or database error is shown in a box instead; the acts checked before
// it keep their codes.
void checkRegisterTracks(acts::TScanAktForm& form, const WialonSettings& settings);
// The same with the settings of the program's config.ini.
void checkRegisterTracks(acts::TScanAktForm& form);

} // namespace vorlan::integrations
