#pragma once
// Objects this program added to the database schema, checked where a command needs them. A database
// created before them (by the system this program replaces, or by an older version) lacks them until
// it is upgraded; the command then stops with a message that says so instead of a raw server error.

#include <QList>
#include <QString>

#include <stdexcept>

namespace vorlan::session {

class TFDB;

struct SchemaObject {
    enum class Kind { Table, Index, Trigger };
    Kind kind;
    const char* name; // as stored in the system tables (upper case)
    const char* role; // what it does, for the message
};

// The talon numbering table of industrial talons.
extern const SchemaObject kTalonNumberingTable;
// The rows a renumbering or dump-site copy run holds.
extern const SchemaObject kActNumberingTable;
// The act identity index and the trigger that names an act's landfill, which storing an act needs.
extern const SchemaObject kActIdentityIndex;
extern const SchemaObject kLandfillNameTrigger;

// A needed object is missing: the database needs upgrading.
class SchemaOutdated : public std::runtime_error {
public:
    explicit SchemaOutdated(const SchemaObject& missing);
    const SchemaObject& missing() const { return m_missing; }

private:
    SchemaObject m_missing;
};

// The message shown for a missing object.
QString schemaOutdatedMessage(const SchemaObject& missing);

// The first of `objects` the database lacks (an inactive trigger counts as missing), if any.
const SchemaObject* firstMissingObject(TFDB& fdb, const QList<const SchemaObject*>& objects);
// Throws SchemaOutdated for the first of `objects` the database lacks.
void requireSchemaObjects(TFDB& fdb, const QList<const SchemaObject*>& objects);

} // namespace vorlan::session
