#pragma once
// What every window is handed when it opens: the session, the report templates and the selection
// service of the boxes. The main window builds one for the run; tests build their own.

namespace vorlan::session {
class TFDB;
}
namespace vorlan::reports {
class TemplateStore;
}
namespace vorlan::refdata {
class IPoligonInterface;
}

namespace vorlan::frame {

struct WindowContext {
    session::TFDB& fdb;
    reports::TemplateStore* templates = nullptr;     // null before the catalogue is loaded
    refdata::IPoligonInterface* selection = nullptr; // the choices and lookups of the selection boxes
};

} // namespace vorlan::frame
