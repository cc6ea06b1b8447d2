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

// The caption of the menu item and of the progress box.
inline constexpr char kGpsCheckCaption[] = "Проверить трек из Wialon";

// The text of the progress box after `done` of `total` acts with these counts per code.
QString gpsProgressText(int done, int total, const QMap<int, int>& counts);

// Runs the check over the register's listed acts. A refused login, missing token or database error
// is shown in a box; the acts checked before it keep their codes.
void checkRegisterTracks(acts::TScanAktForm& form, const WialonSettings& settings);
// The same with the settings of the program's config.ini.
void checkRegisterTracks(acts::TScanAktForm& form);

} // namespace vorlan::integrations
