#pragma once

namespace vorlan::reports {

// Visitor built from lambdas, for std::visit over page items.
template <class... Ts> struct Overloaded : Ts... { using Ts::operator()...; };
template <class... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

} // namespace vorlan::reports
