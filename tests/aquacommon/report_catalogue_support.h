#pragma once
// The German catalogue the library ships (po/de/delvaris.po), compiled as
// the build compiles it and read as the application reads its catalogues:
// through the toolkit's message catalogue. It translates for the report's
// provider and for the pipeline's parser alike, and remembers what it was
// asked and what it answered.
#include "pdf_test_support.h"

#include <aquacommon/ipoparser.h>
#include <aquacommon/report/translation_provider.h>

#include <testsupport/catalogue_file.h>
#include <testsupport/paths.h>

#include <wx/translation.h>

#include <filesystem>
#include <mutex>
#include <set>
#include <string>

namespace reporttest {

using testsupport::CatalogueFile;

class ShippedGerman : public ITranslationProvider, public IPOParser {
public:
    ShippedGerman() {
        const auto po = testsupport::SourceDir() / "code" / "modules" / "aquacommon" / "po" / "de" / "delvaris.po";
        const auto mo = m_dir.File("delvaris.mo");
        int status = -1;
        m_compiler = testsupport::RunCommand(
            "msgfmt --check -o " + pdftest::Quote(mo) + " " + pdftest::Quote(po) + " 2>&1", &status);
        if (status != 0) return;
        // A translation set of its own, not the process's.
        m_catalogue.SetLoader(new CatalogueFile(mo));
        m_catalogue.SetLanguage(wxS("de"));
        m_loaded = m_catalogue.AddCatalog(wxS("delvaris"));
    }

    /// Whether the catalogue compiled and loaded; what the compiler said.
    bool Loaded() const { return m_loaded; }
    const std::string& CompilerOutput() const { return m_compiler; }

    /// The German of text, empty where the catalogue has none.
    std::string German(const std::string& text) const {
        const wxString* found =
            m_loaded ? m_catalogue.GetTranslatedString(wxString::FromUTF8(text), wxS("delvaris")) : nullptr;
        return found ? found->utf8_string() : std::string();
    }

    std::string Translate(const std::string& text) const override { return Record(text); }
    std::string GetTranslation(const std::string& language, const std::string& text) const override {
        return language.rfind("de", 0) == 0 ? Record(text) : std::string();
    }

    /// Every text it was asked to translate, and every German it gave.
    std::set<std::string> Asked() const {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_asked;
    }
    std::set<std::string> Given() const {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_given;
    }

private:
    std::string Record(const std::string& text) const {
        const std::string german = German(text);
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_asked.insert(text);
        if (!german.empty()) m_given.insert(german);
        return german;
    }

    testsupport::TempDir m_dir;
    std::string m_compiler;
    wxTranslations m_catalogue;
    bool m_loaded = false;
    mutable std::mutex m_mutex;
    mutable std::set<std::string> m_asked, m_given;
};

} // namespace reporttest
