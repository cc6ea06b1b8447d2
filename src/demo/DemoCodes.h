#pragma once
// The codes printed on demo vehicle cards and talons, made by the program's own encoders.

namespace vorlan::demo {

struct DemoOptions;

// Gives the demo generator the real encoders of vehicle card and talon codes.
void installDemoCodes(DemoOptions& options);

} // namespace vorlan::demo
