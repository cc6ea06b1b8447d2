#pragma once

#include "reports/engine/ReportError.h"
#include "reports/engine/ReportLimits.h"
#include "reports/engine/ReportTemplate.h"

#include <QByteArray>

#include <optional>

namespace vorlan::reports {

// Reads a .vrt document (UTF-8 XML). On failure returns nothing and fills
// `error` with the line, column, band and object of the fault. Groups nested
// deeper than the limit and rows="N" above the row limit are faults.
std::optional<ReportTemplate> parseTemplate(const QByteArray& bytes, ReportError& error,
                                            const ReportLimits& limits = {});

} // namespace vorlan::reports
