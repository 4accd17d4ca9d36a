// Currency conversion rates from the operational rates of exchange document.
#include <aquagui/network/curl.h>
#include <aquagui/network/network.h>

#include "network/answer_document.h"

#include <aquacommon/utf8.h>
#include <aquacommon/xml_helpers.h>
#include <aquadata/projectdatabase.h>
#include <aquashared/number_converter.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/xml/xml.h>

namespace {

// An element's text: its first text or CDATA child, trailing white space removed.
std::string ElementText(const wxXmlNode* node) {
    wxString text = XMLHelpers::GetNodeContent(node);
    text.Trim(true);
    return aquacommon::Utf8(text);
}

// A rate that can be used: the whole text is one number, finite and above 0.
// Grouping commas between groups of three are dropped ("1,234.5"); a comma
// anywhere else makes the text no number, so "2,5" is skipped rather than
// read as 25.
bool ReadRate(const wxXmlNode* node, double& rate) {
    const NumberConverter converter; // '.' decimal, ',' grouping
    return converter.ToDouble(ElementText(node), rate) && std::isfinite(rate) && rate > 0.0;
}

bool IsRow(const wxXmlNode* node) {
    return node->GetType() == wxXML_ELEMENT_NODE && node->GetName() == wxS("UN_OPERATIONAL_RATES");
}

} // namespace

bool Network::UpdateCurrencyConversionRates(wxString* errorText) {
    if (!TestConnection(true, false, errorText, false, nullptr, nullptr)) return false;

    const NetworkSiteSettings site = GetSiteSettings();
    CurlHTTP request(site.currencyRatesUrl, wxString(), wxString(), nullptr, -1, 0);
    SetUserAgent(request);
    SetProxyInfo(request);
    request.SetTimeLimit(site.limits.documentSeconds);
    request.SetSizeLimit(static_cast<long long>(site.limits.ratesBytes));
    aquagui::network::AnswerBuffer received;
    if (!request.Get(received, wxString(), -1)) {
        const int rc = static_cast<int>(request.GetResponseCode());
        CheckConnectionReset(rc);
        wxLogError("%s", _("Failed to connect to the currency server.") + wxString::Format(wxS(" (%d)"), rc));
        return false;
    }

    wxXmlDocument document;
    if (!aquagui::network::ReadAnswerDocument(received, document)) {
        wxLogError("%s", _("Invalid data received from currency server."));
        return false;
    }
    const wxXmlNode* root = document.GetRoot();
    if (!root || root->GetName() != wxS("UN_OPERATIONAL_RATES_DATASET")) {
        wxLogError("%s", _("Not well formed response from currency server."));
        return false;
    }

    // The document's rates are against another currency: each is turned into
    // a rate against the euro, so without a usable euro rate nothing can be.
    double euroRate = 0.0;
    bool euroFound = false;
    for (const wxXmlNode* row = root->GetChildren(); row && !euroFound; row = row->GetNext()) {
        if (!IsRow(row)) continue;
        bool isEuro = false;
        for (const wxXmlNode* child = row->GetChildren(); child; child = child->GetNext()) {
            if (child->GetType() != wxXML_ELEMENT_NODE) continue;
            if (child->GetName() == wxS("f_curr_code")) {
                isEuro = ElementText(child) == "EUR";
                if (isEuro) euroFound = true;
            } else if (child->GetName() == wxS("rate") && isEuro) {
                double rate = 0.0;
                if (ReadRate(child, rate)) euroRate = rate;
            }
        }
    }
    if (euroRate <= 0.0) {
        wxLogError("%s", _("No usable euro rate received from currency server."));
        return false;
    }
    const double factor = 1.0 / euroRate;

    std::vector<std::pair<std::string, double>> rates;
    for (const wxXmlNode* row = root->GetChildren(); row; row = row->GetNext()) {
        if (!IsRow(row)) continue;
        std::string code;
        for (const wxXmlNode* child = row->GetChildren(); child; child = child->GetNext()) {
            if (child->GetType() != wxXML_ELEMENT_NODE) continue;
            if (child->GetName() == wxS("f_curr_code")) {
                code = ElementText(child);
            } else if (child->GetName() == wxS("rate")) {
                double rate = 0.0;
                if (!code.empty() && ReadRate(child, rate)) rates.emplace_back(code, rate * factor);
            }
        }
    }
    // Rates far apart overflow to infinity or underflow to 0 once turned into
    // rates against the euro: no cost can be converted with such a rate, and
    // a document that gives one is not taken at all.
    for (const auto& [code, rate] : rates) {
        if (!std::isfinite(rate) || rate <= 0.0) {
            wxLogError("%s", _("Unusable conversion rate received from currency server."));
            return false;
        }
    }

    // All rates or none: a half-stored update would mix two days' rates.
    ProjectDatabase::Transaction transaction;
    for (const auto& [code, rate] : rates) {
        if (!ProjectDatabase::SetConversionRate(code, rate)) {
            wxLogError("%s", _("The conversion rates could not be stored."));
            return false;
        }
    }
    transaction.Commit();
    return true;
}
