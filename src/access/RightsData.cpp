/*
 * Implements TrightData, the parsed form of a rights string such as "name(e1,e2),name2(e3)".
 * Create splits the text into sections and GetString joins them back. The Add, Delete, Concat and
 * Subtract methods edit the sections through the indexes that FormExists and SubClassExist return;
 * these indexes are positions in RightsClass and in a section's SubClass. Equal compares two
 * parsed strings entry by entry, section by section.
 */
#include "access/RightsData.h"

namespace vorlan::access {

void TrightData::Create(const QString& currentRights, const QString& txt) {
    Text = txt;
    RightsClass.clear();
    // Everything is lower-cased here, so later comparisons against names or entries are
    // case-sensitive on lower-case text.
    const QString rights = currentRights.toLower();
    qsizetype pos = 0;
    while (pos < rights.size()) {
        const qsizetype open = rights.indexOf(QLatin1Char('('), pos);
        // Text after the last section that has no "(" is dropped: "a(x),junk" yields only section
        // a.
        if (open < 0) return;
        const QString name = rights.mid(pos, open - pos);
        const qsizetype close = rights.indexOf(QLatin1Char(')'), open + 1);
        const QString entries = close < 0 ? rights.mid(open + 1) : rights.mid(open + 1, close - open - 1);
        // Splitting keeps empty parts, so "a()" gives a section with one empty entry. That section
        // is not empty, and GetString writes it back as "a()".
        RightsClass.append({name, entries.split(QLatin1Char(','))});
        if (close < 0) return;
        // Trace for "a(x),b(y)": close is 3, pos becomes 5, and the next name starts at "b".
        pos = close + 2; // past ")" and the comma between sections
    }
}

QString TrightData::GetString() const {
    QStringList sections;
    for (const TRightsSection& section : RightsClass) {
        // Sections left with no entries, for example by SubtractWith, disappear from the string.
        if (!section.SubClass.isEmpty())
            sections.append(section.TFormName + QLatin1Char('(') + section.SubClass.join(QLatin1Char(',')) +
                            QLatin1Char(')'));
    }
    return sections.join(QLatin1Char(','));
}

int TrightData::FormExists(const QString& formName) const {
    for (qsizetype i = 0; i < RightsClass.size(); ++i) {
        if (RightsClass[i].TFormName == formName) return static_cast<int>(i);
    }
    return -1;
}

int TrightData::SubClassExist(int formId, const QString& subclass) const {
    if (formId < 0 || formId >= RightsClass.size()) return -1;
    // Exact, case-sensitive comparison; -1 when the entry is absent.
    return static_cast<int>(RightsClass[formId].SubClass.indexOf(subclass));
}

int TrightData::AddForm(const QString& formname) {
    const int existing = FormExists(formname);
    // A name already present returns its index, so each section name appears at most once.
    if (existing >= 0) return existing;
    RightsClass.append({formname, {}});
    return static_cast<int>(RightsClass.size() - 1);
}

int TrightData::AddSubClass(int formid, const QString& subclass) {
    if (formid < 0 || formid >= RightsClass.size()) return -1;
    const int existing = SubClassExist(formid, subclass);
    if (existing >= 0) return existing;
    QStringList& entries = RightsClass[formid].SubClass;
    entries.append(subclass);
    return static_cast<int>(entries.size() - 1);
}

void TrightData::Deleteclass(int formId, const QString& subclass) {
    const int index = SubClassExist(formId, subclass);
    if (index < 0) return;
    QStringList& entries = RightsClass[formId].SubClass;
    // Removal changes the order: removing a from [a, b, c] gives [c, b].
    entries[index] = entries.last();
    entries.removeLast();
}

void TrightData::ConcatWith(const TrightData& plus) {
    const QList<TRightsSection> sections = plus.RightsClass; // Plus may be *this
    for (const TRightsSection& section : sections) {
        // Entries already present are not added again, so concatenating the same rule twice
        // changes nothing.
        const int formId = AddForm(section.TFormName);
        for (const QString& entry : section.SubClass)
            AddSubClass(formId, entry);
    }
}

void TrightData::ConcatWith(const QString& plus) {
    TrightData parsed;
    parsed.Create(plus);
    ConcatWith(parsed);
}

void TrightData::SubtractWith(const TrightData& minus) {
    const QList<TRightsSection> sections = minus.RightsClass; // minus may be *this
    for (const TRightsSection& section : sections) {
        const int formId = FormExists(section.TFormName);
        // A section absent here is skipped. A section that ends up emptied stays in RightsClass,
        // but GetString leaves it out.
        if (formId < 0) continue;
        for (const QString& entry : section.SubClass)
            Deleteclass(formId, entry);
    }
}

void TrightData::SubtractWith(const QString& minus) {
    TrightData parsed;
    parsed.Create(minus);
    SubtractWith(parsed);
}

bool TrightData::Equal(const TrightData& a, const TrightData& b) {
    // A b with no sections, such as a group, never counts as contained.
    if (b.IsNull()) return false;
    for (const TRightsSection& section : b.RightsClass) {
        // formId is -1 when a lacks the section; SubClassExist then returns -1, so any entry in
        // that section makes the result false.
        const int formId = a.FormExists(section.TFormName);
        for (const QString& entry : section.SubClass) {
            if (a.SubClassExist(formId, entry) < 0) return false;
        }
    }
    return true;
}

} // namespace vorlan::access
