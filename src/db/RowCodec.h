#pragma once
#include <QByteArray>
#include <QList>
#include <QVariant>
#include <functional>
#include <vector>

namespace vorlan::db {

// One result column as the server describes it in its output message.
struct ColumnLayout {
    unsigned offset = 0, nullOffset = 0, type = 0, length = 0;
    int scale = 0, subType = 0, charset = 0;
};

// Turns output messages into values. A row can be decoded whole, or packed into a compact byte array
// (only the bytes each value uses, blobs included) whose values are decoded one at a time on access:
// a data set holding many rows keeps them packed and pays for a value only when it is read.
class RowCodec {
public:
    explicit RowCodec(std::vector<ColumnLayout> columns) : m_columns(std::move(columns)) {}
    int columnCount() const { return int(m_columns.size()); }

    using BlobReader = std::function<QByteArray(const unsigned char* blobId)>;
    QVariant decode(const unsigned char* message, int column, const BlobReader& readBlob) const;
    QByteArray pack(const unsigned char* message, const BlobReader& readBlob) const;
    QVariant value(const QByteArray& packed, int column) const;
    QList<QVariant> unpack(const QByteArray& packed) const;

private:
    QVariant fromBytes(const ColumnLayout& c, const char* p, int size) const;
    std::vector<ColumnLayout> m_columns;
};

} // namespace vorlan::db
