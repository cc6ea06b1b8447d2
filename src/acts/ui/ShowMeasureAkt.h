#pragma once
// The weighing act finished in the program's windows: appended, printed directly or shown.

#include "acts/PrintMeasureAkt.h"

class QWidget;

namespace vorlan::acts {

// Prints the weighing act with the shared report component: onlyPrepare appends its pages to the
// prepared document; else StartPrint prints one copy on the default printer without a dialog;
// else the act is shown in the preview. Failures are shown in a message box. Returns 0.
int PrintMeasureAkt(session::TFDB& fdb, reports::TemplateStore& store, reports::Report& report,
                    const TMeasure& ms, bool startPrint, bool onlyPrepare, QWidget* parent = nullptr);

} // namespace vorlan::acts
