#include "acts/ScannerCapture.h"

#include "talons/TextHelpers.h"

#include <qnamespace.h>

namespace vorlan::acts {

ScannerCapture::Action ScannerCapture::key(int key, const QString& text) {
    if (text == QLatin1String("/") || text == QLatin1String("|")) {
        PlanPerehvat = true;
        globalstring.clear();
        return Action::Swallow;
    }
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (enter && PlanPerehvat && !globalstring.isEmpty()) {
        PlanPerehvat = false;
        globalstring = talons::FixKeyboardLayout(globalstring.trimmed());
        return Action::Complete;
    }
    if (PlanPerehvat) {
        globalstring += text;
        return Action::Swallow;
    }
    globalstring.clear();
    return Action::PassOn;
}

ScannedCode ClassifyScannedCode(const QString& code, const talons::TKeyData& key) {
    if (key.Talon.Talon.isEmpty()) return ScannedCode::Nothing;
    return code.length() >= 50 ? ScannedCode::Act : ScannedCode::Talon;
}

} // namespace vorlan::acts
