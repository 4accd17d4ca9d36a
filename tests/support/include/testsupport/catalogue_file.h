#pragma once
// One compiled message catalogue file, loaded by the toolkit for any domain
// as the application loads its catalogues: the tests read the German the
// build compiled from the library's po/de/delvaris.po through it.
#include <wx/translation.h>

#include <filesystem>
#include <utility>

namespace testsupport {

class CatalogueFile : public wxTranslationsLoader {
public:
    explicit CatalogueFile(std::filesystem::path file) : m_file(std::move(file)) {}
    wxMsgCatalog* LoadCatalog(const wxString& domain, const wxString&) override {
        return wxMsgCatalog::CreateFromFile(wxString::FromUTF8(m_file.string()), domain);
    }
    wxArrayString GetAvailableTranslations(const wxString&) const override {
        wxArrayString languages;
        languages.Add(wxS("de"));
        return languages;
    }

private:
    std::filesystem::path m_file;
};

} // namespace testsupport
