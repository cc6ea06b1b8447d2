#pragma once

// A template bound to a script engine: every expression compiled once, fonts
// resolved, aggregate calls replaced by slots the layout fills.

#include "reports/engine/ExpressionEngine.h"
#include "reports/engine/ExpressionText.h"
#include "reports/engine/ReportTemplate.h"

#include <QFont>

#include <memory>
#include <optional>
#include <vector>

namespace vorlan::reports {

struct CompiledPart {
    bool expression = false;
    QString literal;
    int expr = -1;
};

struct CompiledObject {
    const ReportObject* source = nullptr;
    QFont font;
    int printIf = -1;
    std::vector<CompiledPart> parts; // text
    int expression = -1;             // picture, barcode, QR code
    std::vector<int> aggregates;     // aggregate slots its expressions read
};

struct CompiledBand {
    const Band* source = nullptr;
    int printIf = -1;
    int filter = -1;
    int dataBand = -1; // master and detail data: id of the rows it prints
    std::vector<int> aggregates;
    std::vector<CompiledObject> objects;
    bool stretches = false; // some object grows with its content
};

struct CompiledGroup {
    const Group* source = nullptr;
    int id = -1;
    int condition = -1;
    std::optional<CompiledBand> header;
    std::optional<CompiledBand> footer;
};

struct CompiledSection {
    CompiledBand master;
    std::optional<CompiledBand> columnHeader;
    std::vector<CompiledGroup> groups;
    std::vector<CompiledBand> details;
    std::optional<CompiledBand> footer;
};

enum class AggregateScope { Report, Group, Page };

struct AggregateDef {
    AggregateFunction function = AggregateFunction::Sum;
    int argument = -1; // compiled expression; -1 for COUNT
    int dataBand = -1; // rows it runs over
    AggregateScope scope = AggregateScope::Report;
    int group = -1;
};

struct CompiledQuery {
    const QueryDecl* source = nullptr;
    std::vector<int> params;   // compiled expression per declared parameter, -1 without one
    bool perMasterRow = false; // a detail band reads it: it runs again for every master row
};

struct CompiledReport {
    ReportTemplate tpl;
    QString key;
    std::optional<CompiledBand> title;
    std::optional<CompiledBand> pageHeader;
    std::optional<CompiledBand> pageFooter;
    std::optional<CompiledBand> summary;
    std::vector<CompiledSection> sections;
    std::vector<CompiledQuery> queries;
    std::vector<AggregateDef> aggregates;
    int groupCount = 0;
    int dataBandCount = 0;
    bool needsTwoPasses = false;
};

// Compiles `tpl` into `engine`. Throws ReportException naming band and object.
std::unique_ptr<CompiledReport> compileReport(ReportTemplate tpl, const QString& key,
                                              ExpressionEngine& engine);

} // namespace vorlan::reports
