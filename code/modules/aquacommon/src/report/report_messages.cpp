// Module messages and the disclaimer page of the report.
#include <aquacommon/messages/message_catalogues.h>
#include <aquacommon/printable_text.h>
#include <aquacommon/report/delvaris_report.h>
#include <aquacommon/report/report_work.h>
#include <aquacommon/svg/svg_work.h>
#include <aquacommon/xml_helpers.h>

#include <wx/xml/xml.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

const wxString kRegular;
const wxString kBold = wxS("B");

// The fixed English texts of the disclaimer page; the translation provider
// takes each as one text.
const char* const kDisclaimerHeading = "Disclaimer";

const char* const kDisclaimerText =
    "This Delvaris software program is used for the dimensioning and calculation of Ion Exchange resin, "
    "Reverse Osmosis (hereafter RO) and Ultrafiltration (hereafter UF) membrane systems applied in water "
    "treatment applications.\n\n"
    "Within this program, Corvant makes available to the system designer certain know-how concerning the "
    "design and operation of specific Corvant engineered ion exchange products (in unique system "
    "configurations such as fluidized bed, lift bed, multistep- and rinse bed technologies) as well as other "
    "existing ion exchange technologies. In addition, Corvant makes available to the system designer certain "
    "information about the design and operation of RO and UF membrane systems, including scaling "
    "calculations, chemical and energy costs projections, and capital and operating cost projections based on "
    "the pretreatment of the feed water, and design decisions made by the designer.\n\n"
    "This know-how is given in good faith but without warranty, Our advice does not release you from the "
    "obligation to verify the information currently provided - especially that contained in our safety data "
    "and technical information sheets - and to test our products as to their suitability for the intended "
    "processes and uses. The application, use and processing of our products and the products manufactured by "
    "you on the basis of our technical advice are beyond our control and, therefore, entirely your own "
    "responsibility.\n\n"
    "Our products are sold  in accordance with the current version of our General Conditions of Sale and "
    "Delivery.";

// The closed-circuit note names the firm that holds the rights to the
// closed-circuit process and its web address; the host's catalogue carries
// the translations of the texts that hold them.
const std::string kFirm = "the closed-circuit process licensor";
const std::string kWebAddress = "www.closed-circuit-licensor.example";

const char* const kNoteHeading = "Note";

std::string ClosedCircuitNote() {
    return "Corvant membranes recommended by the Delvaris system are available for purchase by all qualified "
           "buyers. The operation and use of membranes from Corvant and other suppliers in CCD/CCRO systems may be "
           "covered by one or more U.S. and/or international patents or pending applications and other "
           "intellectual property rights that are owned by " +
           kFirm +
           ". No license or implied license to such patents, patent applications or other intellectual property "
           "rights is granted by the use of the Delvaris system or the purchase of Corvant membranes. No license "
           "from " +
           kFirm + " is required for using the CCD/CCRO module in Delvaris.";
}

std::string WebLink() { return "<a href=\"" + kWebAddress + "\">" + kWebAddress + "</a>"; }

std::string WebSentence() { return "Please visit " + WebLink() + " for more information."; }

/// The text as markup content: it reads back as exactly this text.
wxString EscapeMarkup(const wxString& text) {
    wxString escaped;
    escaped.reserve(text.length());
    for (const wxUniChar c : text) {
        if (c == '&')
            escaped += wxS("&amp;");
        else if (c == '<')
            escaped += wxS("&lt;");
        else if (c == '>')
            escaped += wxS("&gt;");
        else
            escaped += c;
    }
    return escaped;
}

/// The web-site sentence as markup. Its translation carries the link as
/// markup; everything around the link is text and is escaped. A translation
/// that changed the link is escaped whole, so the address shows as text.
wxString WebSentenceMarkup(const wxString& translated) {
    const wxString link = wxString::FromUTF8(WebLink());
    const size_t at = translated.find(link);
    if (at == wxString::npos) return EscapeMarkup(translated);
    return EscapeMarkup(translated.substr(0, at)) + link + EscapeMarkup(translated.substr(at + link.length()));
}

} // namespace

// ---- Module messages ---------------------------------------------------------

void DelvarisReport::AddMessages(const wxXmlNode* node) {
    const std::string moduleType = XMLHelpers::AttributeAsString(node, wxS("mtype"), wxString()).utf8_string();
    std::vector<std::string> texts;
    const std::unique_ptr<messages::IMessageManager> catalogue = messages::CreateMessageManager(moduleType);
    if (catalogue) {
        // The flag words are 32-bit patterns: -1 switches on all 32 messages of its word.
        catalogue->SetActive({static_cast<std::uint32_t>(XMLHelpers::AttributeAsInt(node, wxS("flags1"))),
                              static_cast<std::uint32_t>(XMLHelpers::AttributeAsInt(node, wxS("flags2")))});
        texts = catalogue->ActiveTexts();
    }
    // Only here is it known whether a note is listed: flags may be set that
    // select no message, or a module type may have no catalogue, so that
    // its notes are not known (not that there are none). The sentence the
    // stylesheet gives for the case is printed, a list's lead only above a
    // list (without a formatter none is printed).
    const wxString sentence = !catalogue                  ? wxS("unknown")
                              : texts.empty()             ? wxS("none")
                              : m_config.messageFormatter ? wxS("some")
                                                          : wxString();
    for (const wxXmlNode* child = node->GetChildren(); child && !sentence.empty(); child = child->GetNext())
        if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == sentence)
            WalkElements(child->GetChildren(), true);
    Ln(5);
    PrintMessages(texts, moduleType);
}

void DelvarisReport::PrintMessages(const std::vector<std::string>& texts, const std::string& moduleType) {
    MessageTextFormatter* formatter = m_config.messageFormatter.get();
    if (!formatter) return;
    const std::string unitSystem = m_config.unitSystem.utf8_string();
    for (const std::string& text : texts) {
        if (!ChargePart(aquacommon::report::kWorkPerMessage +
                        aquacommon::report::kWorkPerShapedByte * static_cast<double>(text.size())))
            return;
        const wxString translated = TranslateText(wxString::FromUTF8(text));
        const std::string printed = formatter->Format(moduleType, translated.utf8_string(), unitSystem);
        // The text laid out is the one completed with the project's values,
        // which may be far longer than the catalogue's: its bytes beyond
        // those are charged before it is looked at.
        if (printed.size() > text.size() &&
            !ChargePart(aquacommon::report::kWorkPerShapedByte * static_cast<double>(printed.size() - text.size())))
            return;
        const wxString formatted = wxString::FromUTF8(printed);
        // Each character of it no installed font has is drawn as a box of
        // its code, many times what a letter costs, and looked for through
        // the installed fonts each time it is laid out (its words measured
        // to break it into lines, then drawn): charged at a price of its
        // own (dearer than a cell's). Its line breaks only break it.
        std::vector<std::size_t> boxed;
        aquacommon::svg::TextShapingWork(formatted, 1, nullptr, &boxed);
        const auto boxes = std::count_if(boxed.begin(), boxed.end(), [&formatted](std::size_t at) {
            return formatted[at] != '\n' && formatted[at] != '\r';
        });
        if (boxes > 0 &&
            !ChargePart(aquacommon::report::kWorkPerMissingMessageGlyph * static_cast<double>(boxes)))
            return;
        Write(5, wxS("-"));
        SetXY(GetX() + 2, GetY());
        MultiCell(250, 5, formatted, PDF_BORDER_NONE, PDF_ALIGN_LEFT, 0);
    }
}

// ---- Disclaimer page -----------------------------------------------------------

void DelvarisReport::AddDisclaimer() {
    m_runningHead = RunningHead();
    EndSectionHead();
    AddPage(-1, true);
    AddDisclaimerHeader();
    AddDisclaimerMainPart();
    if (HasROCC()) AddROCCDisclaimer();
}

void DelvarisReport::AddCutPartsPage() {
    EndSectionHead();
    AddPage(-1, true);
    const wxString heading = TranslateText(wxS("This report is incomplete"));
    Bookmark(heading, 0, 0);
    SetFont(m_defaultFont, kBold, 11);
    SetXY(10, 35);
    Cell(0, 5, heading, PDF_BORDER_NONE, 1, PDF_ALIGN_LEFT, 0);
    SetFont(m_defaultFont, kRegular, 11);
    SetXY(10, 45);
    AddPartsLines("These parts of the report could not be made and are left out:", m_leftOutParts);
    if (!m_leftOutParts.empty() && !m_cutParts.empty()) SetXY(10, GetY() + 5);
    AddPartsLines("These parts of the report stop where they reached what their project data may cost the report; "
                  "what they would have printed after that is left out:",
                  m_cutParts);
}

void DelvarisReport::AddPartsLines(const char* sentence, const std::vector<CutPart>& parts) {
    if (parts.empty()) return;
    MultiCell(275, 5, TranslateText(wxString::FromUTF8(sentence)), PDF_BORDER_NONE, PDF_ALIGN_LEFT, 0);
    for (const CutPart& part : parts) {
        const wxString name = part.module.empty()
                                  ? TranslateText(wxS("General project data"))
                                  : aquacommon::PrintableText(wxString::FromUTF8(part.module), aquacommon::kPageLine);
        Write(5, wxS("-"));
        SetXY(GetX() + 2, GetY());
        MultiCell(250, 5, name + wxS(": ") + TranslateText(wxString::FromUTF8(part.reason)), PDF_BORDER_NONE,
                  PDF_ALIGN_LEFT, 0);
    }
}

void DelvarisReport::AddDisclaimerHeader() {
    const wxString heading = TranslateText(wxString::FromUTF8(kDisclaimerHeading));
    Bookmark(heading, 0, 0);
    SetFont(m_defaultFont, kBold, 11);
    SetXY(10, 35);
    Cell(50, 5, heading, PDF_BORDER_NONE, 0, PDF_ALIGN_LEFT, 0);
}

void DelvarisReport::AddDisclaimerMainPart() {
    SetFont(m_defaultFont, kRegular, 11);
    SetXY(10, 45);
    MultiCell(275, 5, TranslateText(wxString::FromUTF8(kDisclaimerText)), PDF_BORDER_NONE, PDF_ALIGN_JUSTIFY, 0);
}

void DelvarisReport::AddROCCDisclaimer() {
    const double leftMargin = GetLeftMargin();
    SetLeftMargin(leftMargin + GetCellMargin());
    SetXY(GetLeftMargin(), GetY() + 5);
    // Translations are texts: escaped, a "&" or "<" in one is printed as
    // such instead of spoiling the markup of the whole note.
    const wxString markup = wxS("<b>") + EscapeMarkup(TranslateText(wxString::FromUTF8(kNoteHeading))) +
                            wxS(":</b><br />") + EscapeMarkup(TranslateText(wxString::FromUTF8(ClosedCircuitNote()))) +
                            wxS("<br />") + WebSentenceMarkup(TranslateText(wxString::FromUTF8(WebSentence())));
    // Lines as far apart as those of the disclaimer text above.
    const double lineHeight = GetLineHeight();
    SetLineHeight(5);
    WriteXml(markup);
    SetLineHeight(lineHeight);
    SetLeftMargin(leftMargin);
}
