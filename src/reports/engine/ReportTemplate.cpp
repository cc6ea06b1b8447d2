/*
 * Walks a report template's bands in one fixed order and finds objects and queries by name; it
 * also gives each band kind its text name. forEachBand is the single traversal: findObject relies
 * on it, so its order decides which object wins when names repeat. Title and page header come
 * first, then each data section in turn, then summary and page footer. Inside a section, each
 * group's header is followed at once by that group's footer, and only after all groups come the
 * master band and the detail bands.
 */
#include "reports/engine/ReportTemplate.h"

namespace vorlan::reports {
namespace {

void visitGroup(const Group& group, const std::function<void(const Band&)>& visit) {
    if (group.header) visit(*group.header);
    if (group.footer) visit(*group.footer);
}

} // namespace

void ReportTemplate::forEachBand(const std::function<void(const Band&)>& visit) const {
    if (title) visit(*title);
    if (pageHeader) visit(*pageHeader);
    for (const DataSection& section : sections) {
        if (section.columnHeader) visit(*section.columnHeader);
        for (const Group& group : section.groups)
            visitGroup(group, visit);
        visit(section.master);
        for (const Band& detail : section.details)
            visit(detail);
        if (section.footer) visit(*section.footer);
    }
    if (summary) visit(*summary);
    if (pageFooter) visit(*pageFooter);
}

const ReportObject* ReportTemplate::findObject(const QString& name) const {
    const ReportObject* found = nullptr;
    // There is no early exit: every band is still visited after a match. The `!found` test keeps
    // the first match in visiting order, so a later object with the same name never replaces it.
    // The pointer refers into the template's band vectors and stays valid only while they are not
    // resized.
    forEachBand([&](const Band& band) {
        for (const ReportObject& object : band.objects)
            if (!found && object.name == name) found = &object;
    });
    return found;
}

// Returns the first declaration with this name, or nullptr when none matches.
const QueryDecl* ReportTemplate::findQuery(const QString& name) const {
    for (const QueryDecl& query : queries)
        if (query.name == name) return &query;
    return nullptr;
}

QString bandKindName(BandKind kind) {
    switch (kind) {
    case BandKind::ReportTitle:
        return QStringLiteral("reportTitle");
    case BandKind::PageHeader:
        return QStringLiteral("pageHeader");
    case BandKind::ColumnHeader:
        return QStringLiteral("columnHeader");
    case BandKind::MasterData:
        return QStringLiteral("masterData");
    case BandKind::DetailData:
        return QStringLiteral("detailData");
    case BandKind::GroupHeader:
        return QStringLiteral("groupHeader");
    case BandKind::GroupFooter:
        return QStringLiteral("groupFooter");
    case BandKind::DataFooter:
        return QStringLiteral("footer");
    case BandKind::Summary:
        return QStringLiteral("summary");
    case BandKind::PageFooter:
        return QStringLiteral("pageFooter");
    }
    // Reached only for a value outside the listed enumerators; the caller then gets an empty
    // string.
    return {};
}

} // namespace vorlan::reports
