#pragma once
// Builds small HTML help books for the help tests: a zip holding a .hhp
// project, contents and index in the sitemap format, and the pages.
#include <wx/string.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <filesystem>
#include <map>

namespace helpbook {

inline wxString SitemapEntry(const wxString& name, const wxString& page, int id) {
    wxString entry = wxS("<li><object type=\"text/sitemap\"><param name=\"Name\" value=\"") + name +
                     wxS("\"><param name=\"Local\" value=\"") + page + wxS("\">");
    if (id != 0) entry += wxString::Format(wxS("<param name=\"ID\" value=\"%d\">"), id);
    return entry + wxS("</object>\n");
}

/// The page's <title>, or its file name.
inline wxString PageTitle(const wxString& page, const wxString& html) {
    const int start = html.Find(wxS("<title>"));
    const int end = html.Find(wxS("</title>"));
    if (start == wxNOT_FOUND || end == wxNOT_FOUND || end < start) return page;
    return html.Mid(start + 7, end - start - 7);
}

/// Writes a book to `path`: `pages` maps page file names to their HTML (each
/// page's title is its contents entry), `ids` gives pages a context-help id,
/// `start` is the default topic.
inline bool WriteHelpBook(const std::filesystem::path& path, const wxString& title,
                          const std::map<wxString, wxString>& pages, const std::map<wxString, int>& ids,
                          const wxString& start) {
    if (pages.empty()) return false;
    wxString project = wxS("[OPTIONS]\nCompatibility=1.1 or later\nContents file=contents.hhc\n"
                           "Index file=index.hhk\nDefault topic=") +
                       start + wxS("\nTitle=") + title + wxS("\n\n[FILES]\n");
    wxString contents = wxS("<html><body>\n<ul>\n");
    wxString index = wxS("<html><body>\n<ul>\n");
    for (const auto& [page, html] : pages) {
        project += page + wxS("\n");
        const auto id = ids.find(page);
        contents += SitemapEntry(PageTitle(page, html), page, id == ids.end() ? 0 : id->second);
        index += SitemapEntry(PageTitle(page, html), page, 0);
    }
    contents += wxS("</ul>\n</body></html>\n");
    index += wxS("</ul>\n</body></html>\n");

    std::filesystem::create_directories(path.parent_path());
    wxFFileOutputStream file(wxString::FromUTF8(path.string()));
    if (!file.IsOk()) return false;
    {
        wxZipOutputStream zip(file);
        auto add = [&zip](const wxString& name, const wxString& text) {
            const wxScopedCharBuffer bytes = text.utf8_str();
            return zip.PutNextEntry(name) && zip.Write(bytes.data(), bytes.length()).IsOk();
        };
        bool ok = add(wxS("book.hhp"), project) && add(wxS("contents.hhc"), contents) && add(wxS("index.hhk"), index);
        for (const auto& [page, html] : pages) ok = ok && add(page, html);
        if (!zip.Close() || !ok) return false;
    }
    return file.Close();
}

/// A book of the three pages the panels open, each saying which book it is
/// in: "<marker>: contents", "<marker>: water" (with the anchor "alkalize"
/// further down) and "<marker>: what-if"; the water page has context id 12.
inline bool WriteProductBook(const std::filesystem::path& path, const wxString& marker) {
    wxString filler;
    for (int i = 0; i < 80; ++i) filler += wxString::Format(wxS("<p>Line %d of the water page.</p>\n"), i);
    const std::map<wxString, wxString> pages = {
        {wxS("index.htm"),
         wxS("<html><head><title>Contents</title></head><body><p>") + marker + wxS(": contents</p></body></html>")},
        {wxS("cp-water.htm"), wxS("<html><head><title>Water</title></head><body><p>") + marker + wxS(": water</p>\n") +
                                  filler + wxS("<h2><a name=\"alkalize\">Alkalization</a></h2><p>Raise the pH.</p>") +
                                  filler + wxS("</body></html>")},
        {wxS("project_what_if.htm"),
         wxS("<html><head><title>What-if</title></head><body><p>") + marker + wxS(": what-if</p></body></html>")},
    };
    return WriteHelpBook(path, marker + wxS(" help"), pages, {{wxS("cp-water.htm"), 12}}, wxS("index.htm"));
}

} // namespace helpbook
