#pragma once
// Capture of a scanner's input in a window: the scanner types a prefix ("/" or "|"), the code and Enter.
// The keys of the code are taken from the window's controls and collected here.

#include "talons/KeyData.h"

#include <QString>

namespace vorlan::acts {

class ScannerCapture {
public:
    enum class Action {
        PassOn,   // an ordinary key: the focused control gets it
        Swallow,  // part of a scanned code
        Complete, // Enter after a code: globalstring holds the repaired code
    };

    // One key press: its key code and the text it types.
    Action key(int key, const QString& text);

    bool PlanPerehvat = false; // a prefix was typed; keys are being collected
    QString globalstring;      // the collected keys; after Complete the trimmed, repaired code
};

// What a scanned code is taken for, by what its reading found (not by its length: a talon code of a
// municipal talon is longer than a vehicle card code, and act codes are longer still).
enum class ScannedCode {
    Nothing, // neither a talon number nor an act payload (a card code alone, an unknown text)
    Act,     // a combined text that carries an act payload
    Talon,   // a talon code with a talon number
};
ScannedCode ClassifyScannedCode(const talons::TKeyData& key);

// Whether an act read from a code may be stored: the payload gave the time of weighing and the masses
// (gross above 0 and not below tare). A code whose fields could not be read is shown, never stored.
bool ScannedActIsComplete(const talons::TKeyData& key);

} // namespace vorlan::acts
