#pragma once
// The program's domain numbers: interface types of users and the regions it serves.

namespace vorlan::refdata {

// USERS.INTERFASEID.
enum InterfaceType : int {
    InterfaceAdministrator = 0,         // "Администратор"
    InterfaceOperator = 1,              // "Оператор"
    InterfaceCarrierRepresentative = 2, // "Представитель перевозчика"
    InterfaceLandfillOperator = 3, // "Оператор полигона": recorded as the weighing operator only
    InterfaceTypeCount = 4,        // a larger type gets no main window
};

// The regions served.
inline constexpr int RegionKhabarovsk = 27; // "Хабаровский край": no dispatch to KESTRA
// Whether the region's users see the dispatch to KESTRA (its lists, its marks, its column).
inline bool hasKestraDispatch(int region) {
    return region != RegionKhabarovsk;
}
inline constexpr int RegionSamara = 63; // "Самарская область"

} // namespace vorlan::refdata
