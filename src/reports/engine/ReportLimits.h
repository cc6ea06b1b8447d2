#pragma once

// Bounds on the work one template may cause. A template is data kept in the
// database, so a broken or hostile one must end with an error naming it instead
// of freezing the program. No document of the system comes near these values:
// the largest real ones are act reports of a few thousand pages.

#include <QtGlobal>

namespace vorlan::reports {

// Bytes of one template file.
inline constexpr qint64 kMaxTemplateBytes = 8 * 1024 * 1024;
// Levels of <group> inside one another.
inline constexpr int kMaxGroupDepth = 32;
// Rows of one data set (handed in or read by a template query) and rows="N" of a band.
inline constexpr qint64 kMaxDatasetRows = 200'000;
// Pages of one preparation.
inline constexpr int kMaxPages = 10'000;
// Characters of the text one object prints.
inline constexpr qint64 kMaxTextLength = 100'000;
// Growth of the program's memory during one load or preparation.
inline constexpr qint64 kMaxMemoryGrowthBytes = 512LL * 1024 * 1024;
// One script evaluation: the template's <script> as it loads, or one expression.
inline constexpr int kMaxScriptMs = 10'000;
// One template query, from its start to its last row.
inline constexpr int kMaxQueryMs = 300'000;
// One preparation with all its queries and both passes.
inline constexpr int kMaxPreparationMs = 600'000;

struct ReportLimits {
    qint64 templateBytes = kMaxTemplateBytes;
    int groupDepth = kMaxGroupDepth;
    qint64 datasetRows = kMaxDatasetRows;
    int pages = kMaxPages;
    qint64 textLength = kMaxTextLength;
    qint64 memoryGrowthBytes = kMaxMemoryGrowthBytes;
    int scriptMs = kMaxScriptMs;
    int queryMs = kMaxQueryMs;
    int preparationMs = kMaxPreparationMs;
};

} // namespace vorlan::reports
