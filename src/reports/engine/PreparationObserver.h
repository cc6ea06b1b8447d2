#pragma once

// Told about a preparation while it runs, on the preparing thread: the window
// with the button "Стоп" that a long preparation shows.

#include <QString>

namespace vorlan::reports {

class Report;

class IPreparationObserver {
public:
    virtual ~IPreparationObserver() = default;
    // A preparation of `report` (document name `name`) begins.
    virtual void started(Report& report, const QString& name) = 0;
    // The preparation goes on: comes every few tens of milliseconds while bands are
    // laid out and while a template query is waited for.
    virtual void step() = 0;
    // The preparation has ended, done or failed.
    virtual void finished() = 0;
};

} // namespace vorlan::reports
