#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace vorlan::access {

// One section of a rights string: its name and its entries in order.
struct TRightsSection {
    QString TFormName;
    QStringList SubClass;

    bool operator==(const TRightsSection&) const = default;
};

// A rights string in parsed form, also one rule of the rights editor.
struct TrightData {
    int32_t id = 0;
    QList<TRightsSection> RightsClass;
    QString Text;             // the rule's name in the rights editor
    uint8_t isadmin = 0;      // 1: only a super administrator may switch the rule
    bool Enabled = false;     // the rule's current state in the editor
    bool DefEnabled = false;  // the rule's default state
    bool BackEnabled = false; // Enabled saved while the editor's group tab is active

    // Text := txt, RightsClass := CurrentRights parsed (lower-cased). A missing ")" makes the
    // last section's entries run to the end of the text.
    void Create(const QString& currentRights, const QString& txt = QString());
    // The rights string; sections without entries are left out.
    QString GetString() const;
    void Clear() { RightsClass.clear(); }
    bool IsNull() const { return RightsClass.isEmpty(); }

    int FormExists(const QString& formName) const;
    int SubClassExist(int formId, const QString& subclass) const;
    int AddForm(const QString& formname);
    // -1 when formid names no section.
    int AddSubClass(int formid, const QString& subclass);
    // The section's last entry takes the removed entry's place.
    void Deleteclass(int formId, const QString& subclass);

    void ConcatWith(const TrightData& plus);
    void ConcatWith(const QString& plus);
    void SubtractWith(const TrightData& minus);
    void SubtractWith(const QString& minus);

    // True when b has a section and every entry of b is in the same-named section of a.
    static bool Equal(const TrightData& a, const TrightData& b);
};

} // namespace vorlan::access
