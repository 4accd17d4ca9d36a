// Update and setup downloads and support requests to the maker's web service.
#include <aquagui/network/curl.h>
#include <aquagui/network/download_thread.h>
#include <aquagui/network/network.h>

#include "network/answer_document.h"
#include "network/endpoints.h"

#include <aquacommon/files.h>
#include <aquacommon/xml_helpers.h>
#include <aquadata/file_replacement.h>
#include <aquadata/masterdatabase.h>
#include <aquadata/projectdatabase.h>

#include <wx/file.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/xml/xml.h>

namespace {

using aquagui::network::ClientFingerprint;
using aquagui::network::FormFields;
using aquagui::network::GlobalParameter;

wxString MasterVersion() { return wxString::Format(wxS("%d"), MasterDatabase::GetMasterVersion()); }

wxString TargetPath(const wxString& path, const wxString& file) { return wxFileName(path, file).GetFullPath(); }

// The detail of a failure: the text of the site's error document, or the
// status.
wxString FailureDetail(bool loaded, const wxXmlDocument& document, int rc) {
    const wxXmlNode* root = loaded ? document.GetRoot() : nullptr;
    if (root && root->GetName() == wxS("delvaris-error")) return XMLHelpers::GetNodeContent(root);
    return _("HTTP error code") + wxString::Format(wxS(": %d"), rc);
}

wxString UpdateHeadline(int rc) {
    if (rc == 403) return _("Access to Delvaris update site denied.");
    if (rc == 404) return _("File not found on Delvaris update site.");
    return _("Failed to connect to Delvaris update site.");
}

} // namespace

bool Network::LoadUpdateFile(const wxString& path, const wxString& file, bool quiet, DownloadThread* thread,
                             wxString* errorText) {
    // A requested file name may come from a server's list: only a plain name is
    // accepted, so the target never leaves the target folder.
    if (!Files::IsPlainFileName(file)) {
        if (!quiet) wxLogError("%s", _("The update file name is not valid."));
        return false;
    }
    if (!TestConnection(!quiet, false, errorText, false, nullptr, nullptr)) return false;

    const wxString target = TargetPath(path, file);
    const FormFields form{{wxS("fingerprint"), ClientFingerprint()}, {wxS("file"), file}, {wxS("md"), MasterVersion()}};
    std::unique_ptr<CurlHTTP> request = MakeFormRequest(GlobalParameter("delv.url2.download"), form.names, form.values);

    // A transfer on a thread keeps the session's limits: the host can stop it.
    if (thread) {
        request->SetEvtHandler(thread->GetEvtHandler(), thread->GetEvtHandlerId());
        request->SetFlags(2);
        request->m_threadTransfer = true;
        thread->SetCurlSession(request.release(), CurlProtocolHTTPPost);
        return thread->DownloadReplacing(target) == CurlThreadNoError;
    }

    // The answer goes into a new file beside the target, which replaces the
    // target only after a successful transfer: a failure leaves the target
    // as it was and keeps no error document.
    const NetworkTransferLimits limits = GetSiteSettings().limits;
    request->SetTimeLimit(limits.fileSeconds);
    aquadata::FileReplacement part(std::filesystem::path(target.utf8_string()));
    const wxString partName = wxString::FromUTF8(part.TemporaryPath().string());
    bool received = part.Ok() && request->Post(partName, wxString());
    const int rc = static_cast<int>(request->GetResponseCode());
    if (received && !part.Commit()) {
        if (!quiet) wxLogError("%s", _("The update file could not be stored."));
        ms_rcLast = rc;
        return false;
    }
    if (!received) {
        CheckConnectionReset(rc);
        if (!quiet) {
            // The answer may be anything up to the time limit: only an error
            // document's size is read.
            wxXmlDocument document;
            const bool loaded = part.Ok() && aquagui::network::ReadAnswerFile(partName, limits.answerBytes, document);
            wxLogError("%s", UpdateHeadline(rc) + wxS("\n\n") + FailureDetail(loaded, document, rc));
        }
    }
    ms_rcLast = rc;
    return received;
}

CurlThreadError Network::LoadSetupFile(const wxString& path, const wxString& file, DownloadThread* thread,
                                       wxString* errorText) {
    if (!thread || !Files::IsPlainFileName(file)) return CurlThreadNoValidStream;
    if (!TestConnection(true, false, errorText, false, nullptr, nullptr)) return CurlThreadNoValidStream;

    const FormFields form{
        {wxS("fingerprint"), GetSiteSettings().setupFingerprint}, {wxS("file"), file}, {wxS("md"), MasterVersion()}};
    std::unique_ptr<CurlHTTP> request = MakeFormRequest(GlobalParameter("delv.url2.dlsetup"), form.names, form.values);
    request->SetEvtHandler(thread->GetEvtHandler(), thread->GetEvtHandlerId());
    request->SetFlags(3);
    request->m_threadTransfer = true;
    thread->SetCurlSession(request.release(), CurlProtocolHTTPPost);
    // Stored only: the package is never run from here.
    return thread->DownloadReplacing(TargetPath(path, file));
}

bool Network::SendSupportRequest(const wxString& type, const wxString& message, wxString* errorText) {
    const wxString url = GlobalParameter("delv.url.support");
    const wxString version = MasterVersion();
    const wxString fingerprint = GetSiteSettings().supportFingerprint;
    if (!TestConnection(true, false, errorText, false, nullptr, nullptr)) return false;

    const FormFields form{
        {wxS("type"), type}, {wxS("message"), message}, {wxS("fingerprint"), fingerprint}, {wxS("md"), version}};
    const std::unique_ptr<CurlHTTP> request = MakeFormRequest(url, form.names, form.values);
    const NetworkTransferLimits limits = GetSiteSettings().limits;
    request->SetTimeLimit(limits.documentSeconds);
    request->SetSizeLimit(static_cast<long long>(limits.answerBytes));
    aquagui::network::AnswerBuffer answer;
    const bool posted = request->Post(answer, wxString());
    const int rc = static_cast<int>(request->GetResponseCode());
    if (!posted) {
        CheckConnectionReset(rc);
        wxXmlDocument document;
        const bool loaded = aquagui::network::ReadAnswerDocument(answer, document);
        wxLogError("%s",
                   _("Submitting your support request failed.") + wxS("\n\n") + FailureDetail(loaded, document, rc));
    }
    ms_rcLast = rc;
    return posted;
}

void Network::RemoveFileIfExists(const wxString& path) {
    if (!wxFileExists(path)) return;
    wxLogNull quiet; // a failed removal is not reported
    wxRemoveFile(path);
}
