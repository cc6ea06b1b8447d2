#pragma once

#include <QString>

#include <stdexcept>

namespace vorlan::reports {

// What went wrong and where: template key, position in the file, band and object.
struct ReportError {
    QString templateKey;
    int line = 0;
    int column = 0;
    QString band;
    QString object;
    QString message;

    bool isEmpty() const { return message.isEmpty(); }
    QString toString() const;
};

// Thrown inside the engine, caught at its public surface and turned into a ReportError.
class ReportException : public std::runtime_error {
public:
    explicit ReportException(ReportError error)
        : std::runtime_error(error.message.toStdString()), m_error(std::move(error)) {}
    const ReportError& error() const { return m_error; }

private:
    ReportError m_error;
};

} // namespace vorlan::reports
