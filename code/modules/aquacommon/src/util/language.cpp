#include <aquacommon/language.h>
#include <aquacommon/utf8.h>

#include <aquadata/masterdatabase.h>
#include <aquadata/projectdatabase.h>

#include <algorithm>
#include <array>
#include <exception>
#include <langinfo.h>
#include <memory>

#include <wx/dir.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/translation.h>

namespace {

// The user parameter and catalogue names are stored truths shared with the
// host and the installed catalogues.
const std::string kLanguageParameter = "/Settings/Language";
constexpr std::array<const char*, 3> kCatalogues{"delvaris", "delvscout", "delvcldr"};
const std::string kDefaultLanguage = "en_GB";

// Language for names the toolkit does not know (the report draws its plant
// overview under "en_EN" to get English texts). Named rather than numbered:
// the toolkit's language numbers shift between releases.
constexpr int kFallbackLanguage = wxLANGUAGE_ENGLISH_UK;

// Unloaded with the library; the toolkit locale is deleted first so that it
// restores the process locale it replaced.
struct LanguageState {
    std::unique_ptr<wxLocale> locale;
    std::string lookupPathPrefix;
    std::vector<std::string> available;
};

LanguageState& State() {
    static LanguageState state;
    return state;
}

using aquacommon::FromUtf8;

// The one read of the catalogue's locales: all of them, ordered by name.
std::vector<DBObjects::Locale> CatalogueLocales() { return MasterDatabase::GetLocales("%"); }

bool DirectoryExists(const std::string& path) { return wxDir::Exists(FromUtf8(path)); }

bool IsAvailable(const std::string& prefix, const std::string& localeName) {
    const std::string languagePart = localeName.substr(0, localeName.find('_'));
    const wxLanguageInfo* nameInfo = localeName.empty() ? nullptr : wxLocale::FindLanguageInfo(FromUtf8(localeName));
    if (!nameInfo || !wxLocale::IsAvailable(nameInfo->Language)) return false;
    if (DirectoryExists(prefix + localeName)) return true;
    // Without a folder of its own, only the language's reference locale
    // ("de_DE" for "de") may use the language's folder; English needs none.
    const wxLanguageInfo* partInfo =
        languagePart.empty() ? nullptr : wxLocale::FindLanguageInfo(FromUtf8(languagePart));
    if (!partInfo || partInfo->CanonicalRef.utf8_string() != localeName) return false;
    return languagePart == "en" || DirectoryExists(prefix + languagePart);
}

std::string SystemLanguageChoice(const std::vector<std::string>& available) {
    const int system = wxLocale::GetSystemLanguage();
    const wxLanguageInfo* info = system == wxLANGUAGE_UNKNOWN ? nullptr : wxLocale::GetLanguageInfo(system);
    const std::string choice = info ? info->CanonicalName.utf8_string() : kDefaultLanguage;
    if (std::find(available.begin(), available.end(), choice) == available.end()) return kDefaultLanguage;
    return choice;
}

} // namespace

// ---- DVLocale -----------------------------------------------------------

void DVLocale::Init(const std::string& lookupPathPrefix) {
    auto& state = State();
    state.lookupPathPrefix = lookupPathPrefix;
    // Built afresh: a second start-up must not list a language twice.
    state.available.clear();
    for (const auto& row : CatalogueLocales())
        if (row.selectable == "Y" && IsAvailable(lookupPathPrefix, row.lcid)) state.available.push_back(row.lcid);

    const std::string choice = SystemLanguageChoice(state.available);
    std::string stored;
    ProjectDatabase::GetUserParameter(kLanguageParameter, stored, choice);
    ChangeLocaleAndSave(stored.empty() ? choice : stored);
}

void DVLocale::ChangeLocale(const std::string& localeName) {
    auto& state = State();
    const wxLanguageInfo* info = localeName.empty() ? nullptr : wxLocale::FindLanguageInfo(FromUtf8(localeName));
    const int language = info ? info->Language : kFallbackLanguage;

    // The old locale goes first: it hands the process locale and the
    // translations back before the new one takes them over.
    state.locale.reset();
    state.locale = std::make_unique<wxLocale>();
    if (!state.lookupPathPrefix.empty())
        wxFileTranslationsLoader::AddCatalogLookupPathPrefix(FromUtf8(state.lookupPathPrefix));

    // A language without an installed system locale or without catalogues
    // is no error here; the toolkit would otherwise show it to the user.
    const wxLogNull quiet;
    state.locale->Init(language, wxLOCALE_LOAD_DEFAULT);
    for (const char* catalogue : kCatalogues) state.locale->AddCatalog(catalogue);
}

void DVLocale::ChangeLocaleAndSave(const std::string& localeName) {
    try {
        ProjectDatabase::SetUserParameter(kLanguageParameter, localeName);
    } catch (const std::exception&) {
        // A failed store only means the choice is not remembered.
    }
    ChangeLocale(localeName);
}

std::vector<std::string> DVLocale::GetAvailableLanguages() { return State().available; }

std::string DVLocale::GetName() {
    const auto& locale = State().locale;
    return locale ? locale->GetName().utf8_string() : std::string();
}

// ---- DVLocaleGuard ------------------------------------------------------

DVLocaleGuard::DVLocaleGuard(const std::string& localeName) : m_previousName(DVLocale::GetName()) {
    DVLocale::ChangeLocale(localeName);
}

DVLocaleGuard::~DVLocaleGuard() { DVLocale::ChangeLocale(m_previousName); }

// ---- LocaleGuard --------------------------------------------------------

namespace {

// The categories in the order in which the C run time writes a composite name.
constexpr std::array<std::pair<int, const char*>, 12> kCategories{{
    {LC_CTYPE, "LC_CTYPE"},
    {LC_NUMERIC, "LC_NUMERIC"},
    {LC_TIME, "LC_TIME"},
    {LC_COLLATE, "LC_COLLATE"},
    {LC_MONETARY, "LC_MONETARY"},
    {LC_MESSAGES, "LC_MESSAGES"},
    {LC_PAPER, "LC_PAPER"},
    {LC_NAME, "LC_NAME"},
    {LC_ADDRESS, "LC_ADDRESS"},
    {LC_TELEPHONE, "LC_TELEPHONE"},
    {LC_MEASUREMENT, "LC_MEASUREMENT"},
    {LC_IDENTIFICATION, "LC_IDENTIFICATION"},
}};

// The name of the calling thread's locale: the process's when the thread
// has none of its own.
std::string ThreadLocaleName(locale_t current) {
    if (current == LC_GLOBAL_LOCALE) {
        const char* name = setlocale(LC_ALL, nullptr);
        return name ? name : "";
    }
    std::array<std::string, kCategories.size()> names;
    for (size_t i = 0; i < kCategories.size(); ++i) {
        const char* name = nl_langinfo_l(NL_LOCALE_NAME(kCategories[i].first), current);
        names[i] = name ? name : "";
    }
    if (std::all_of(names.begin(), names.end(), [&](const std::string& n) { return n == names[0]; })) return names[0];
    std::string composite;
    for (size_t i = 0; i < kCategories.size(); ++i) {
        if (i) composite += ';';
        composite += std::string(kCategories[i].second) + "=" + names[i];
    }
    return composite;
}

} // namespace

LocaleGuard::LocaleGuard(const wxString& localeName) : LocaleGuard(static_cast<const char*>(localeName.utf8_str())) {}

LocaleGuard::LocaleGuard(const char* localeName) : m_previous(uselocale(static_cast<locale_t>(0))) {
    m_savedLocale = wxString::FromUTF8(ThreadLocaleName(m_previous));
    // A per-thread locale: parallel work (the report's transformation tasks)
    // never races on the process-wide one.
    if (localeName) m_active = newlocale(LC_ALL_MASK, localeName, static_cast<locale_t>(0));
    if (m_active) uselocale(m_active);
}

LocaleGuard::~LocaleGuard() {
    if (m_active) {
        uselocale(m_previous);
        freelocale(m_active);
    }
}

const wxString& LocaleGuard::GetSavedLocale() const { return m_savedLocale; }
