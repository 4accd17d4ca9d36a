// Product data sheets (Datafolio) and material safety data sheets
// (Sheetvault): lists and files.
#include <aquagui/network/curl.h>
#include <aquagui/network/network.h>

#include "network/answer_document.h"
#include "network/endpoints.h"

#include <aquacommon/files.h>
#include <aquacommon/xml_helpers.h>
#include <aquacommon/utf8.h>
#include <aquadata/file_replacement.h>
#include <aquadata/masterdatabase.h>
#include <aquadata/projectdatabase.h>

#include <utility>
#include <vector>

#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/stdpaths.h>
#include <wx/tokenzr.h>
#include <wx/xml/xml.h>

namespace {

using aquagui::network::ClientFingerprint;
using aquagui::network::FormFields;
using aquagui::network::GlobalParameter;

using Map = std::vector<std::pair<wxString, wxString>>;

// "key:value|key:value": the key is the text before the first colon, the
// value the text after the last one; a piece without a colon maps to itself.
Map ReadMap(const std::string& name) {
    // Empty pieces are kept, so "a:b||c:d" gives three pairs, the middle one made of two empty
    // strings.
    Map map;
    wxStringTokenizer pieces(GlobalParameter(name), wxS("|"), wxTOKEN_RET_EMPTY_ALL);
    while (pieces.HasMoreTokens()) {
        const wxString piece = pieces.GetNextToken();
        // With "de:German|en|a:b:c" the pairs are (de, German), (en, en) and (a, c): the middle of
        // a piece with two colons is dropped.
        map.emplace_back(piece.BeforeFirst(':'), piece.AfterLast(':'));
    }
    return map;
}

// The last matching key wins; keys compare case-sensitively.
wxString Lookup(const Map& map, const wxString& key, const wxString& fallback) {
    // The loop has no early exit, which is what lets a later pair override an earlier one: with
    // "1:old|1:new" the key "1" gives "new". A key that matches nothing leaves the fallback in
    // place.
    wxString result = fallback;
    for (const auto& [k, v] : map)
        if (k == key) result = v;
    return result;
}

// A function rather than a constant, so that the text is translated when it is needed, in the
// language active at that moment.
wxString DatafolioFailure() { return _("Corvant Datafolio error: Product data sheet currently not available."); }

wxString SheetvaultFailure() {
    return _("Corvant Sheetvault error: Material safety data sheet currently not available.");
}

// The Sheetvault service takes spaces in its addresses as "+".
wxString SheetvaultAddress(const wxString& url) {
    // Replace works in place, hence the copy. Only the address is changed this way; form values
    // are passed on with their spaces.
    wxString address = url;
    address.Replace(wxS(" "), wxS("+"));
    return address;
}

// A list is received into a new temporary file (made atomically and handed to
// the transfer as it is) and removed before the list request returns.
class TemporaryListFile {
public:
    // An empty path stands for a file that could not be created; both list loaders test for it
    // before they start a transfer.
    TemporaryListFile() : m_path(Files::CreateTempFile(wxS("xml"), wxStandardPaths::Get().GetTempDir())) {}
    ~TemporaryListFile() {
        // The existence check avoids a logged error when the file is already gone. The transfer
        // replaces the file under the same path, so this removes the received answer as well.
        if (!m_path.empty() && wxFileExists(m_path)) wxRemoveFile(m_path);
    }
    // A copy would hold the same path, and the first of the two to be destroyed would remove the
    // file under the other.
    TemporaryListFile(const TemporaryListFile&) = delete;
    TemporaryListFile& operator=(const TemporaryListFile&) = delete;
    const wxString& Path() const { return m_path; }

private:
    wxString m_path;
};

// Product data sheets kept in the local cache: "pds-" + id + "-" + language + ".pdf".
bool ListCachedSheets(const wxString& productId, std::vector<NetObjects::DataSheetInfo>& list) {
    // The id becomes part of a file pattern: wildcards or separators in it
    // would list another product's sheets.
    if (productId.find_first_of(wxS("*?[/\\")) != wxString::npos) return false;
    // A missing folder simply means that nothing was cached, so it gives false without a message.
    const wxString folder = wxStandardPaths::Get().GetUserLocalDataDir();
    if (!wxDir::Exists(folder)) return false;
    wxDir dir;
    {
        // Silences the library's own message if the folder cannot be opened. The block ends right
        // after, so later messages are logged again.
        wxLogNull quiet;
        if (!dir.Open(folder)) return false;
    }
    bool found = false;
    wxString name;
    for (bool more = dir.GetFirst(&name, wxS("pds-") + productId + wxS("-*.pdf"), wxDIR_FILES); more;
         more = dir.GetNext(&name)) {
        // The language sits between the last dash and the last dot, because the id may contain
        // dashes itself. In "pds-4711-fr.pdf" the dash is at 8 and the dot at 11, so two
        // characters from position 9 are taken: "fr".
        const size_t dash = name.rfind('-');
        const size_t dot = name.rfind('.');
        wxString language = wxS("en");
        if (dash != wxString::npos && dot != wxString::npos && dot > dash)
            language = name.substr(dash + 1, dot - dash - 1);
        // Only language and status are filled in. The language comes straight from the file name
        // and does not pass through the replacement map that the service's answers use.
        NetObjects::DataSheetInfo info;
        info.language = aquacommon::Utf8(language);
        info.status = "cached";
        list.push_back(info);
        found = true;
    }
    // False when no file matched, so a failed list request with an empty cache is still reported
    // as a failure by LoadPdsList.
    return found;
}

} // namespace

// Builds a form request with user agent and proxy already set, but without time or size limits:
// each caller sets those it needs before posting. The caller owns the result.
std::unique_ptr<CurlHTTP> Network::MakeFormRequest(const wxString& url, const wxArrayString& names,
                                                   const wxArrayString& values) {
    auto request = std::make_unique<CurlHTTP>(url, wxString(), wxString(), nullptr, -1, 0);
    SetUserAgent(*request);
    SetProxyInfo(*request);
    // The flag is true for the first field only. The names decide how many fields are sent: a name
    // without a value goes out with an empty one, and surplus values are ignored.
    for (size_t i = 0; i < names.size(); ++i)
        request->AddFormW(i == 0, names[i], i < values.size() ? values[i] : wxString());
    return request;
}

// Common path of all data sheet transfers: test the connection, build the form, receive into a
// temporary file, then replace localFile. A caller that passes rc gets the response code of a
// failed transfer there and nothing is logged here; without rc the failure message is logged with
// the code. After success rc still holds -1, and the code is found in ms_rcLast.
bool Network::PostFormToFile(const wxString& url, const wxString& localFile, const wxArrayString& names,
                             const wxArrayString& values, int* rc, wxString* errorText, const wxString& failureMessage,
                             long seconds, std::size_t bytes) {
    if (rc) *rc = -1;
    if (!TestConnection(true, false, errorText, false, nullptr, nullptr)) return false;
    const std::unique_ptr<CurlHTTP> request = MakeFormRequest(url, names, values);
    request->SetTimeLimit(seconds);
    request->SetSizeLimit(static_cast<long long>(bytes));
    // Written beside the file and renamed over it only when the answer is
    // complete: a failure leaves no error page where a data sheet belongs.
    aquadata::FileReplacement file(std::filesystem::path(localFile.utf8_string()));
    // The order matters: nothing is sent unless the temporary file is ready, and Commit runs only
    // after a successful transfer.
    const bool posted =
        file.Ok() && request->Post(wxString::FromUTF8(file.TemporaryPath().string()), wxString()) && file.Commit();
    // The code is read whether or not the file was stored. If the transfer ends with 200 but
    // Commit fails, the result is false and the logged message ends in " (200)".
    const int code = static_cast<int>(request->GetResponseCode());
    if (!posted) {
        CheckConnectionReset(code);
        if (rc)
            *rc = code;
        else
            wxLogError("%s", failureMessage + wxString::Format(wxS(" (%d)"), code));
    }
    // Recorded after success and failure alike, but left untouched when the connection test
    // already failed.
    ms_rcLast = code;
    return posted;
}

bool Network::GetDatafolioFile(const wxString& url, const wxString& localFile, const wxArrayString& names,
                               const wxArrayString& values, int* rc, wxString* errorText) {
    return PostFormToFile(url, localFile, names, values, rc, errorText, DatafolioFailure(),
                          GetSiteSettings().limits.fileSeconds, 0);
}

bool Network::GetSheetvaultFile(const wxString& url, const wxString& localFile, const wxArrayString& names,
                                const wxArrayString& values, int* rc, wxString* errorText) {
    return PostFormToFile(SheetvaultAddress(url), localFile, names, values, rc, errorText, SheetvaultFailure(),
                          GetSiteSettings().limits.fileSeconds, 0);
}

// Fills the list from the service, or from the local cache if the transfer fails. The old contents
// of the list are dropped in either case, and true may come with an empty list.
bool Network::LoadPdsList(const wxString& productId, std::vector<NetObjects::DataSheetInfo>& list,
                          wxString* errorText) {
    list.clear();
    const Map languages = ReadMap("pds.language.repl");
    const Map statuses = ReadMap("pds.status.repl");
    const wxString url = GlobalParameter("pds.url2.list");
    const TemporaryListFile file;

    // A list is read whole into memory: its transfer is bounded as a
    // document's, not as a data sheet's.
    const NetworkTransferLimits limits = GetSiteSettings().limits;
    const FormFields form{{wxS("prodid"), productId}};
    const bool transported =
        !file.Path().empty() && PostFormToFile(url, file.Path(), form.names, form.values, nullptr, errorText,
                                               DatafolioFailure(), limits.documentSeconds, limits.listBytes);
    // With no rc passed, a failed transfer has already been logged by PostFormToFile; here the
    // cached sheets only take the place of the answer.
    if (!transported) return ListCachedSheets(productId, list);

    wxXmlDocument document;
    const bool read = aquagui::network::ReadAnswerFile(file.Path(), limits.listBytes, document);
    const wxXmlNode* root = read ? document.GetRoot() : nullptr;
    // An answer that was read but has no root gives true with an empty list, an unreadable one
    // gives false. Neither falls back to the cache, which serves failed transfers only.
    if (!root) {
        wxLogDebug("%s", _("Product Data Sheet list invalid."));
        return read;
    }
    for (const wxXmlNode* node = root->GetChildren(); node; node = node->GetNext()) {
        // Whitespace between elements appears as text nodes, hence the type check. Names are
        // compared in lower case, so "PDS" and "pds" both count.
        if (node->GetType() != wxXML_ELEMENT_NODE || node->GetName().Lower() != wxS("pds")) continue;
        NetObjects::DataSheetInfo info;
        // A missing attribute reads as an empty string and is looked up like any other key. With
        // the map "1:active" a status of "2" becomes "unknown"; the service's own code is not
        // kept.
        info.status = aquacommon::Utf8(Lookup(statuses, node->GetAttribute(wxS("status")), wxS("unknown")));
        info.language = aquacommon::Utf8(Lookup(languages, node->GetAttribute(wxS("language")), wxS("en")));
        list.push_back(info);
    }
    return true;
}

// Works like LoadPdsList but has no cache to fall back on: a failed transfer leaves the list empty
// and returns false.
bool Network::LoadMsdsList(const wxString& productId, std::vector<NetObjects::DataSheetInfo>& list,
                           wxString* errorText) {
    list.clear();
    const Map languages = ReadMap("msds.language.repl");
    const wxString url = GlobalParameter("msds.url2.list");
    const TemporaryListFile file;

    const NetworkTransferLimits limits = GetSiteSettings().limits;
    const FormFields form{{wxS("uvp"), productId}};
    // The empty path is tested first, so no request is sent when there is no file to receive the
    // answer.
    if (file.Path().empty() ||
        !PostFormToFile(SheetvaultAddress(url), file.Path(), form.names, form.values, nullptr, errorText,
                        SheetvaultFailure(), limits.documentSeconds, limits.listBytes))
        return false;

    wxXmlDocument document;
    const bool read = aquagui::network::ReadAnswerFile(file.Path(), limits.listBytes, document);
    const wxXmlNode* root = read ? document.GetRoot() : nullptr;
    if (!root) {
        wxLogDebug("%s", _("Material Safety Data Sheet list invalid."));
        return read;
    }
    for (const wxXmlNode* product = root->GetChildren(); product; product = product->GetNext()) {
        if (product->GetType() != wxXML_ELEMENT_NODE || product->GetName().Lower() != wxS("product")) continue;
        // The fields may come in any order, and a repeated one overwrites the earlier value.
        // Unknown elements are ignored.
        NetObjects::DataSheetInfo info;
        for (const wxXmlNode* field = product->GetChildren(); field; field = field->GetNext()) {
            if (field->GetType() != wxXML_ELEMENT_NODE) continue;
            const wxString name = field->GetName().Lower();
            const wxString content = XMLHelpers::GetNodeContent(field);
            if (name == wxS("language")) {
                // Only the part before the first dash counts: "DE-CH" becomes "de", which is then
                // replaced through the map or kept as it is. Map keys must therefore be in lower
                // case to match.
                const wxString cut = content.Lower().BeforeFirst('-');
                info.language = aquacommon::Utf8(Lookup(languages, cut, cut));
            } else if (name == wxS("legalarea")) {
                info.legalArea = aquacommon::Utf8(content.Upper());
            } else if (name == wxS("url")) {
                info.url = aquacommon::Utf8(content);
            } else if (name == wxS("company")) {
                info.company = aquacommon::Utf8(content);
            }
        }
        // A product without a language is left out; legal area, address and company may stay
        // empty.
        if (!info.language.empty()) list.push_back(info);
    }
    return true;
}

bool Network::LoadDataSheetLists(const wxString& productId, std::vector<NetObjects::DataSheetInfo>& pdsList,
                                 std::vector<NetObjects::DataSheetInfo>& msdsList, wxString* errorText) {
    // Both results are stored before they are combined. Written as one "||" expression, a
    // successful first call would skip the second and leave msdsList unloaded.
    const bool pds = LoadPdsList(productId, pdsList, errorText);
    const bool msds = LoadMsdsList(productId, msdsList, errorText);
    return pds || msds;
}

bool Network::LoadPdsFile(const wxString& productId, const wxString& language, const wxString& localFile, int* rc,
                          wxString* errorText) {
    // The names must stay in step with what the service expects, while their order decides only
    // which field is added first.
    const FormFields form{
        {wxS("fingerprint"), ClientFingerprint()}, {wxS("prodid"), productId}, {wxS("language"), language}};
    return GetDatafolioFile(GlobalParameter("pds.url2.get"), localFile, form.names, form.values, rc, errorText);
}

bool Network::LoadMsdsFile(const wxString& productId, const wxString& language, const wxString& legalArea,
                           const wxString& msdsUrl, const wxString& localFile, int* rc, wxString* errorText) {
    const FormFields form{{wxS("fingerprint"), ClientFingerprint()},
                          {wxS("uvp"), productId},
                          {wxS("language"), language},
                          {wxS("legalarea"), legalArea},
                          {wxS("msdsurl"), msdsUrl}};
    // GetSheetvaultFile rewrites the spaces of the service address only, so msdsUrl reaches the
    // service unchanged as a form value.
    return GetSheetvaultFile(GlobalParameter("msds.url2.get"), localFile, form.names, form.values, rc, errorText);
}
