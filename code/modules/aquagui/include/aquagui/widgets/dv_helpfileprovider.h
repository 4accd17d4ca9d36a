#pragma once
// The application's help viewer: an HTML help controller loaded with the help
// book "delvaris6.htb" from a sub-folder of the locale path (the language),
// or from the locale path itself when the sub-folder has none. The host makes
// one provider at start-up and passes it by reference to the panels and
// dialogs that offer help. GUI thread only.
//
// While it lives, the provider is also the process-wide context-help provider
// (wxHelpProvider), bound to the same book; the provider that was installed
// before is kept and put back when this one is destroyed, so no window asks a
// destroyed controller for help and nothing is leaked.
#include <aquagui/aquagui_export.h>

#include <memory>
#include <string>

class wxHelpControllerHelpProvider;
class wxHelpProvider;
class wxHtmlHelpController;

class AQUAGUI_EXPORT DVHelpFileProvider {
public:
    /// Loads the book from localePath/helpFolder/delvaris6.htb, else from
    /// localePath/delvaris6.htb (an empty folder gives the latter).
    /// Throws std::invalid_argument "DVHelpFileProvider: localePath must not
    /// be empty" (before anything is created), std::runtime_error
    /// "DVHelpFileProvider: Failed to load default help file" when neither
    /// book exists or the book cannot be read (nothing is installed then),
    /// and std::filesystem::filesystem_error when the file system cannot say
    /// whether a book exists. The book is read through the toolkit's file
    /// system; a zip archive handler is registered when none is, and pages
    /// that the system's type database calls XHTML are read as HTML (the
    /// toolkit would show them as source text), in every HTML window.
    DVHelpFileProvider(std::string localePath, const std::string& helpFolder);
    ~DVHelpFileProvider();
    DVHelpFileProvider(const DVHelpFileProvider&) = delete;
    DVHelpFileProvider& operator=(const DVHelpFileProvider&) = delete;

    /// Switches to the book of another folder (same fallback as above). True
    /// when a book was found and loaded: from then on only that book is
    /// searched (an open help window of the previous book is closed). False
    /// leaves the previous book in use.
    bool ChangeHelpFile(const std::string& helpFolder) const;
    /// Shows the help viewer at its table of contents.
    void DisplayHelpContent() const;
    /// Shows the help viewer at a page of the book, with an optional anchor
    /// after "#" (for example "cp-water.htm#alkalize").
    void DisplayHelpSection(const std::string& section) const;

    // All three throw std::logic_error "DVHelpFileProvider: Help controller
    // not initialized" if the provider has no controller.

private:
    /// A new controller with the folder's book, or null when there is none
    /// or it cannot be read.
    std::unique_ptr<wxHtmlHelpController> LoadHelpBook(const std::string& helpFolder) const;
    void CheckController() const;

    mutable std::unique_ptr<wxHtmlHelpController> m_helpController;
    std::string m_localePath;
    /// Installed by the constructor; owned by the toolkit's slot while
    /// installed.
    wxHelpControllerHelpProvider* m_contextHelp = nullptr;
    /// What the slot held before (may be null); owned here until it is put
    /// back.
    wxHelpProvider* m_replaced = nullptr;
};
