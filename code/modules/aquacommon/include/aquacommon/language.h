#pragma once
// The application language and two scope guards: one for the application
// language, one for the C run-time locale of the calling thread.
#include <aquacommon/aquacommon_export.h>

#include <locale.h>

#include <string>
#include <vector>

#include <wx/string.h>

/// The language of the whole application: one toolkit locale with the
/// translation catalogues "delvaris", "delvscout" and "delvcldr", stored as
/// the user parameter "/Settings/Language". Static only; use it from the
/// thread that owns the user interface (the toolkit locale is process-wide
/// and also sets the process's C locale). Reports no errors: an unknown
/// language name gives the fallback language (English, United Kingdom:
/// "en_GB"), a missing catalogue leaves its texts untranslated.
class AQUACOMMON_EXPORT DVLocale {
public:
    DVLocale() = delete;

    /// Start-up, after the master catalogue and the project database are
    /// open. `lookupPathPrefix` is the folder of the catalogues, ending with
    /// a path separator (catalogues in <prefix><language>/LC_MESSAGES/ or
    /// <prefix><language>/). Builds the list of available languages afresh
    /// from the catalogue's selectable locales, chooses the stored language
    /// (or, when none is stored, the system language if available, else
    /// "en_GB") and applies it with ChangeLocaleAndSave. Exceptions of the
    /// database layer (no open database) pass through.
    static void Init(const std::string& lookupPathPrefix);

    /// Replaces the application locale with one for `localeName` ("de_DE").
    static void ChangeLocale(const std::string& localeName);

    /// Stores `localeName` as "/Settings/Language", then ChangeLocale. A
    /// failed store goes unnoticed; the language is applied anyway.
    static void ChangeLocaleAndSave(const std::string& localeName);

    /// The available languages in catalogue order; empty before Init.
    static std::vector<std::string> GetAvailableLanguages();

    /// The short name of the current language ("en_GB"); empty before the
    /// first ChangeLocale.
    static std::string GetName();
};

/// Switches the application language for the guard's scope and restores the
/// previous one when the scope is left, also by an exception. A guard made
/// before any language was set restores the fallback language.
class AQUACOMMON_EXPORT DVLocaleGuard {
public:
    explicit DVLocaleGuard(const std::string& localeName);
    ~DVLocaleGuard();
    DVLocaleGuard(const DVLocaleGuard&) = delete;
    DVLocaleGuard& operator=(const DVLocaleGuard&) = delete;

private:
    std::string m_previousName;
};

/// Switches every category of the C run-time locale of the calling thread
/// (LC_ALL, e.g. "C") for the guard's scope and restores exactly the previous
/// locale when the scope is left, also by an exception. Other threads and
/// the process-wide locale are not touched, so threads running in parallel
/// each hold their own guard. A name the C run time rejects leaves the
/// locale unchanged. Destroy the guard on the thread that made it, in the
/// reverse order of creation.
class AQUACOMMON_EXPORT LocaleGuard {
public:
    explicit LocaleGuard(const wxString& localeName);
    explicit LocaleGuard(const char* localeName);
    ~LocaleGuard();
    LocaleGuard(const LocaleGuard&) = delete;
    LocaleGuard& operator=(const LocaleGuard&) = delete;

    /// The thread's locale when the guard was made, as the C run time names
    /// it (a composite "LC_CTYPE=...;LC_NUMERIC=...;..." when the categories differ).
    const wxString& GetSavedLocale() const;

private:
    wxString m_savedLocale;
    locale_t m_previous = nullptr;
    locale_t m_active = nullptr;
};
