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

// What a scanned code is taken for.
enum class ScannedCode {
    Nothing, // no talon number: the code is ignored
    Act,     // 50 characters or more: an act code
    Talon,   // fewer: a talon code
};
ScannedCode ClassifyScannedCode(const QString& code, const talons::TKeyData& key);

} // namespace vorlan::acts
