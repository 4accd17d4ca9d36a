#pragma once
// The work of an event handler of these panels: a std::exception it throws
// is logged at error level in the form every handler of the GUI uses
// ("Exception in  " + class + "::" + method + ": " + the error) and goes no
// further, since nothing may cross the toolkit's event loop.
#include <wx/log.h>
#include <wx/string.h>

#include <exception>
#include <string>

namespace iex_detail {

template <class Work>
void Guarded(const char* where, Work&& work) {
    try {
        work();
    } catch (const std::exception& e) {
        wxLogError("%s", wxString::FromUTF8(std::string("Exception in  ") + where + ": " + e.what()));
    }
}

} // namespace iex_detail
