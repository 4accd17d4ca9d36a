#include <aquagui/widgets/dv_helpfileprovider.h>

#include <wx/cshelp.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/html/helpctrl.h>
#include <wx/html/htmlfilt.h>
#include <wx/html/htmlwin.h>

#include <filesystem>
#include <stdexcept>

namespace {

constexpr const char* kBookName = "delvaris6.htb";

// A help book is a zip archive read through "#zip:" locations; without an
// archive handler the toolkit cannot open any book.
void EnsureArchiveHandler() {
    if (!wxFileSystem::HasHandlerForPath(wxS("book.htb#zip:book.hhp")))
        wxFileSystem::AddHandler(new wxArchiveFSHandler);
}

// The toolkit reads a page as HTML only when its type is "text/html"; where
// the system's type database names ".htm" and ".html" pages XHTML (as
// shared-mime-info does), every help page would be shown as its source
// text. This filter reads such pages with the toolkit's own HTML reader.
class XhtmlAsHtmlFilter : public wxHtmlFilter {
public:
    explicit XhtmlAsHtmlFilter(wxHtmlFilter* html) : m_html(html) {}
    ~XhtmlAsHtmlFilter() override { delete m_html; }

    bool CanRead(const wxFSFile& file) const override {
        return file.GetMimeType().Lower().StartsWith(wxS("application/xhtml+xml"));
    }
    wxString ReadFile(const wxFSFile& file) const override { return m_html->ReadFile(file); }

private:
    wxHtmlFilter* m_html;
};

void EnsureXhtmlPagesReadAsHtml() {
    static bool added = false;
    if (added) return;
    // The toolkit's HTML reader is not exported; its class is registered.
    auto* html = dynamic_cast<wxHtmlFilter*>(wxCreateDynamicObject(wxS("wxHtmlFilterHTML")));
    if (html == nullptr) return;
    wxHtmlWindow::AddFilter(new XhtmlAsHtmlFilter(html)); // owned by the toolkit from here
    added = true;
}

} // namespace

DVHelpFileProvider::DVHelpFileProvider(std::string localePath, const std::string& helpFolder)
    : m_localePath(std::move(localePath)) {
    if (m_localePath.empty()) throw std::invalid_argument("DVHelpFileProvider: localePath must not be empty");
    EnsureArchiveHandler();
    EnsureXhtmlPagesReadAsHtml();
    m_helpController = LoadHelpBook(helpFolder);
    if (!m_helpController) throw std::runtime_error("DVHelpFileProvider: Failed to load default help file");

    // Installed only once the book is there: a failed construction leaves
    // the process-wide provider as it was.
    m_contextHelp = new wxHelpControllerHelpProvider(m_helpController.get());
    m_replaced = wxHelpProvider::Set(m_contextHelp);
}

DVHelpFileProvider::~DVHelpFileProvider() {
    // Out of the process-wide slot before the controller goes, so that no
    // window can ask a destroyed controller for help; the provider replaced
    // at construction goes back. If someone else replaced ours meanwhile,
    // they received it from the slot and own it now.
    if (wxHelpProvider::Get() == m_contextHelp) {
        wxHelpProvider::Set(m_replaced);
        delete m_contextHelp;
    } else {
        delete m_replaced;
    }
    m_helpController.reset();
}

std::unique_ptr<wxHtmlHelpController> DVHelpFileProvider::LoadHelpBook(const std::string& helpFolder) const {
    const std::filesystem::path base(m_localePath);
    std::filesystem::path book = base / helpFolder / kBookName;
    if (!std::filesystem::exists(book)) {
        book = base / kBookName;
        if (!std::filesystem::exists(book)) return nullptr;
    }
    auto controller = std::make_unique<wxHtmlHelpController>(wxHF_DEFAULT_STYLE, nullptr);
    // Exactly this file (the toolkit's Initialize would prefer a ".zip" of
    // the same name).
    if (!controller->AddBook(wxFileName(wxString::FromUTF8(book.string())), false)) return nullptr;
    return controller;
}

void DVHelpFileProvider::CheckController() const {
    if (!m_helpController) throw std::logic_error("DVHelpFileProvider: Help controller not initialized");
}

bool DVHelpFileProvider::ChangeHelpFile(const std::string& helpFolder) const {
    CheckController();
    // A fresh controller: the toolkit's controller only ever adds books, and
    // with two books it would look pages up in the first one loaded.
    std::unique_ptr<wxHtmlHelpController> controller = LoadHelpBook(helpFolder);
    if (!controller) return false;
    if (wxHelpProvider::Get() == m_contextHelp) m_contextHelp->SetHelpController(controller.get());
    m_helpController.swap(controller);
    return true; // the previous controller closes its window as it goes
}

void DVHelpFileProvider::DisplayHelpContent() const {
    CheckController();
    m_helpController->DisplayContents();
}

void DVHelpFileProvider::DisplayHelpSection(const std::string& section) const {
    CheckController();
    m_helpController->DisplaySection(wxString::FromUTF8(section));
}
