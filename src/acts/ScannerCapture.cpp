/*
 * Collects scanner keystrokes: a "/" or "|" prefix starts collection, the code's keys are
 * swallowed, and Enter hands back the trimmed, layout-repaired code. The free functions then
 * classify a parsed code and decide whether a scanned act may be stored.
 */
#include "acts/ScannerCapture.h"

#include "talons/DayCount.h"
#include "talons/TextHelpers.h"

#include <qnamespace.h>

namespace vorlan::acts {

ScannerCapture::Action ScannerCapture::key(int key, const QString& text) {
    if (text == QLatin1String("/") || text == QLatin1String("|")) {
        PlanPerehvat = true;
        // A new prefix restarts collection, dropping any partial code.
        globalstring.clear();
        return Action::Swallow;
    }
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // Enter right after the prefix, with nothing collected, does not complete the code; it falls
    // to the next branch and its text is collected.
    if (enter && PlanPerehvat && !globalstring.isEmpty()) {
        PlanPerehvat = false;
        globalstring = talons::FixKeyboardLayout(globalstring.trimmed());
        return Action::Complete;
    }
    if (PlanPerehvat) {
        globalstring += text;
        return Action::Swallow;
    }
    // Any key outside a code clears leftovers and goes to the control.
    globalstring.clear();
    return Action::PassOn;
}

ScannedCode ClassifyScannedCode(const talons::TKeyData& key) {
    if (key.isTalon) return key.Talon.Talon.isEmpty() ? ScannedCode::Nothing : ScannedCode::Talon;
    return key.KeyPart2.isEmpty() ? ScannedCode::Nothing : ScannedCode::Act;
}

bool ScannedActIsComplete(const talons::TKeyData& key) {
    // Gross 12000 with tare 12500 fails; gross 1 with tare 0 passes.
    return talons::IsValidDayCount(key.DTScan) && key.DTScan >= 1 && key.Brutto > 0 && key.Tara >= 0 &&
           key.Brutto >= key.Tara;
}

} // namespace vorlan::acts
