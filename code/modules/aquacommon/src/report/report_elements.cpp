// The walk over the report XML and the handlers of its elements.
#include <aquacommon/one_line.h>
#include <aquacommon/printable_text.h>
#include <aquacommon/report/delvaris_report.h>
#include <aquacommon/report/report_work.h>
#include <aquacommon/svg/svg_work.h>
#include <aquacommon/xml_helpers.h>

#include <fmt/format.h>

#include <wx/xml/xml.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace {

/// The current position cut toward zero, the default of "x"/"y" pairs.
wxPoint CurrentPoint(const PdfDocument& doc) {
    return wxPoint(static_cast<int>(doc.GetX()), static_cast<int>(doc.GetY()));
}

const std::pair<wxString, wxString> kXY{wxS("x"), wxS("y")};
const std::pair<wxString, wxString> kSize{wxS("width"), wxS("height")};

/// Calls `visit` with each text node (and CDATA section) below `node`; a
/// stack of its own keeps a deep tree from exhausting the call stack.
template <class Visit>
void ForEachText(const wxXmlNode* node, Visit&& visit) {
    std::vector<wxXmlNode*> next{node->GetChildren()};
    while (!next.empty()) {
        wxXmlNode* current = next.back();
        if (!current) {
            next.pop_back();
            continue;
        }
        next.back() = current->GetNext();
        if (current->GetType() == wxXML_TEXT_NODE || current->GetType() == wxXML_CDATA_SECTION_NODE) visit(*current);
        next.push_back(current->GetChildren());
    }
}

/// The words of a node and all below it, as printed.
void AppendWords(const wxXmlNode* node, wxString& words) {
    for (; node; node = node->GetNext()) {
        if (node->GetType() == wxXML_TEXT_NODE || node->GetType() == wxXML_CDATA_SECTION_NODE)
            words += node->GetContent();
        AppendWords(node->GetChildren(), words);
    }
}

/// A label as a reader looks it up in an alphabetical list: case aside,
/// an umlaut as its vowel and "ß" as "ss" (as a German dictionary sorts).
wxString SortingKey(const wxXmlNode* row) {
    wxString words;
    for (const wxXmlNode* cell = row->GetChildren(); cell; cell = cell->GetNext())
        if (cell->GetType() == wxXML_ELEMENT_NODE && cell->GetName() == wxS("td")) {
            AppendWords(cell->GetChildren(), words);
            break;
        }
    words.MakeLower();
    wxString key;
    for (const wxUniChar c : words) {
        switch (static_cast<wchar_t>(c.GetValue())) {
        case L'\u00e4': key += wxS("a"); break;
        case L'\u00f6': key += wxS("o"); break;
        case L'\u00fc': key += wxS("u"); break;
        case L'\u00df': key += wxS("ss"); break;
        default: key += c;
        }
    }
    return key;
}

/// Puts the rows of each table below that asks for it (order="labels", the
/// waters' tables of values) in the alphabetical order of their labels as
/// printed, the first cell of each, in the printout language: the
/// stylesheets see only the English words, so that a German report's rows
/// stood in the order of the English ones. Rows of headings stay first.
void OrderRowsByLabel(wxXmlNode* node) {
    for (; node; node = node->GetNext()) {
        if (node->GetType() == wxXML_ELEMENT_NODE && node->GetName() == wxS("table") &&
            node->GetAttribute(wxS("order")) == wxS("labels")) {
            node->DeleteAttribute(wxS("order"));
            std::vector<wxXmlNode*> heads;
            std::vector<std::pair<wxString, wxXmlNode*>> rows;
            for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext()) {
                bool heading = false;
                for (const wxXmlNode* cell = child->GetChildren(); cell; cell = cell->GetNext())
                    heading = heading || (cell->GetType() == wxXML_ELEMENT_NODE && cell->GetName() == wxS("th"));
                if (heading || child->GetType() != wxXML_ELEMENT_NODE || child->GetName() != wxS("tr"))
                    heads.push_back(child);
                else
                    rows.emplace_back(SortingKey(child), child);
            }
            std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            for (const auto& row : rows) heads.push_back(row.second);
            for (size_t k = 0; k < heads.size(); ++k) heads[k]->SetNext(k + 1 < heads.size() ? heads[k + 1] : nullptr);
            node->SetChildren(heads.empty() ? nullptr : heads.front());
            continue;
        }
        OrderRowsByLabel(node->GetChildren());
    }
}

/// The formatted text of an element with its texts printable as flowing
/// text (a project's texts reach it through the stylesheets) and the rows
/// of its tables that ask for it in the order of their labels
/// (OrderRowsByLabel): null when every text is printable as it is and no
/// table asks, else a copy so made.
/// Each node the scan visits, and the copy, is charged to `charge` before
/// it is done; `spent` says whether the charge ran out first (null then).
template <class Charge>
std::unique_ptr<wxXmlNode> PrintableMarkup(const wxXmlNode* node, Charge&& charge, bool& spent) {
    namespace work = aquacommon::report;
    spent = false;
    bool whole = true, ordered = false;
    double nodes = 0, characters = 0;
    std::vector<const wxXmlNode*> next{node->GetChildren()};
    while (!next.empty()) {
        const wxXmlNode* current = next.back();
        if (!current) {
            next.pop_back();
            continue;
        }
        next.back() = current->GetNext();
        double units = work::kWorkPerScannedMarkupNode;
        if (current->GetType() == wxXML_ELEMENT_NODE && current->GetName() == wxS("table") &&
            current->GetAttribute(wxS("order")) == wxS("labels"))
            ordered = true;
        if (current->GetType() == wxXML_TEXT_NODE || current->GetType() == wxXML_CDATA_SECTION_NODE) {
            const double length = static_cast<double>(current->GetContent().length());
            units += work::kWorkPerCharacter * length;
            characters += length;
            if (whole && !aquacommon::IsPrintable(current->GetContent(), aquacommon::kFlowingText)) whole = false;
        }
        ++nodes;
        if (!charge(units)) {
            spent = true;
            return nullptr;
        }
        next.push_back(current->GetChildren());
    }
    if (whole && !ordered) return nullptr;
    // The copy: each node and character copied, and each text made printable
    // or read for the order of its rows.
    if (!charge(work::kWorkPerScannedMarkupNode * nodes + 2 * work::kWorkPerCharacter * characters)) {
        spent = true;
        return nullptr;
    }
    auto copy = std::make_unique<wxXmlNode>(*node);
    if (!whole)
        ForEachText(copy.get(), [](wxXmlNode& text) {
            text.SetContent(aquacommon::PrintableText(text.GetContent(), aquacommon::kFlowingText));
        });
    if (ordered) OrderRowsByLabel(copy->GetChildren());
    return copy;
}

} // namespace

wxString DelvarisReport::PrintedText(const wxXmlNode* node) {
    bool marked = false;
    for (const wxXmlNode* child = node->GetChildren(); child && !marked; child = child->GetNext())
        marked = child->GetType() == wxXML_ELEMENT_NODE && child->GetName().Lower() == wxS("msg");
    if (!marked) return XMLHelpers::GetNodeContent(node);
    // The report's own words in the printout language, as the messages of
    // formatted text are: a message's text is looked up as it is written.
    wxString text;
    for (const wxXmlNode* child = node->GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() == wxXML_TEXT_NODE || child->GetType() == wxXML_CDATA_SECTION_NODE)
            text += child->GetContent();
        else if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName().Lower() == wxS("msg")) {
            // Looked up by its whole text: charged before, by its characters.
            const wxString message = XMLHelpers::GetNodeContent(child);
            if (!ChargePart(aquacommon::report::kWorkPerMessageLookup +
                            aquacommon::report::kWorkPerCharacter * static_cast<double>(message.length())))
                break;
            text += TranslateMessage(message);
        }
    }
    return text;
}

void DelvarisReport::CreateXMLHandlerMap() {
    auto bind = [this](void (DelvarisReport::*handler)(const wxXmlNode*)) -> XmlHandler {
        return [this, handler](const wxXmlNode* node) { (this->*handler)(node); };
    };
    RegisterXmlHandler(wxS("projecttype"), bind(&DelvarisReport::GetProjectTypeFromXML));
    RegisterXmlHandler(wxS("projecttitle"), bind(&DelvarisReport::GetProjectTitleFromXML));
    RegisterXmlHandler(wxS("page"), [this](const wxXmlNode* node) { AddPage(node); });
    RegisterXmlHandler(wxS("companylogo"), bind(&DelvarisReport::AddCompanyLogo));
    RegisterXmlHandler(wxS("bookmark"), bind(&DelvarisReport::AddBookmark));
    RegisterXmlHandler(wxS("setxy"), bind(&DelvarisReport::SetPosition));
    RegisterXmlHandler(wxS("ln"), bind(&DelvarisReport::AddLineFeed));
    RegisterXmlHandler(wxS("sectionhead"), bind(&DelvarisReport::SetSectionHead));
    RegisterXmlHandler(wxS("cell"), bind(&DelvarisReport::AddCell));
    RegisterXmlHandler(wxS("xmlcell"), bind(&DelvarisReport::AddXMLCell));
    RegisterXmlHandler(wxS("diagram"), bind(&DelvarisReport::AddDiagram));
    // Virtual: the drawing of these lives with the messages and the plant graphics.
    RegisterXmlHandler(wxS("notes"), bind(&DelvarisReport::AddMessages));
    RegisterXmlHandler(wxS("plantoverview"), bind(&DelvarisReport::AddPlantOverview));
    RegisterXmlHandler(wxS("plantoverview_xml"), bind(&DelvarisReport::AddPlantOverviewXml));
}

void DelvarisReport::RegisterXmlHandler(const wxString& element, XmlHandler handler) {
    m_xmlHandlers[element.Lower()] = std::move(handler);
}

void DelvarisReport::RegisterDiagramHandler(const wxString& type, DiagramHandler handler) {
    m_diagramHandlers[type.Lower()] = std::move(handler);
}

namespace work = aquacommon::report;

namespace {

/// The characters of an element's attributes, as its handler may read them.
double AttributeCharacters(const wxXmlNode* node) {
    double characters = 0;
    for (const wxXmlAttribute* a = node->GetAttributes(); a; a = a->GetNext())
        characters += static_cast<double>(a->GetName().length() + a->GetValue().length());
    return characters;
}

} // namespace

void DelvarisReport::CreateReportPartFromXML(const wxXmlNode* node) {
    if (node) WalkElements(node->GetChildren(), true);
}

void DelvarisReport::WalkElements(const wxXmlNode* first, bool siblings) {
    // Depth first, each element before its children; an explicit stack keeps
    // a deeply nested tree from exhausting the call stack.
    std::vector<const wxXmlNode*> next{first};
    while (!next.empty()) {
        const wxXmlNode* current = next.back();
        if (!current) {
            next.pop_back();
            continue;
        }
        next.back() = siblings || next.size() > 1 ? current->GetNext() : nullptr;
        if (current->GetType() != wxXML_ELEMENT_NODE) continue;
        const wxString& name = current->GetName();
        if (name == wxS("reportpart")) {
            StartPart(current);
            continue;
        }
        // The page a part ended on is written with it: what the next part
        // draws before it adds a page of its own goes on a page of its own.
        // (Its bookmarks, positions and titles draw nothing.)
        if (LastPageWritten() && (name == wxS("cell") || name == wxS("xmlcell") || name == wxS("diagram") ||
                                  name == wxS("notes") || name == wxS("plantoverview") ||
                                  name == wxS("plantoverview_xml") || name == wxS("companylogo")))
            AddPage(-1, true);
        // A part whose meter is spent passes over the rest of its elements.
        if (!ChargePart(work::kWorkPerElement + work::kWorkPerCharacter * AttributeCharacters(current))) continue;
        // What a bound leaves out is said only where it was reached.
        if (name == wxS("leftout")) continue;
        if (name == wxS("bound")) {
            WalkBound(current);
            continue;
        }
        CallXmlNodeHandler(current);
        // A notes element prints the one of its sentences that is true.
        if (name.CmpNoCase(wxS("notes")) != 0) next.push_back(current->GetChildren());
    }
}

void DelvarisReport::NoteRefusedPages() {
    const auto note = [this](const std::vector<int>& pages, const char* reason) {
        // Each part once, with its pages, in part order.
        std::vector<std::pair<std::string, std::string>> parts;
        for (const int page : pages) {
            std::string module;
            for (const auto& [first, owner] : m_partPages)
                if (first <= page) module = owner;
            const auto it = std::find_if(parts.begin(), parts.end(), [&](const auto& p) { return p.first == module; });
            if (it == parts.end())
                parts.emplace_back(module, fmt::format("page {}", page));
            else
                it->second += fmt::format(", {}", page);
        }
        for (const auto& [module, list] : parts) m_cutParts.push_back({module, reason, list});
    };
    note(PagesWrittenEmpty(), "Pages of it could not be written and are printed empty.");
    note(PagesWithDrawingsLeftOut(), "Drawings of it could not be written and are left out.");
}

bool DelvarisReport::ChargePart(double units) {
    // The report's own pages (the disclaimer, the page naming what the
    // report lacks) are counted on its meter but never left out for it:
    // they are few and bounded, and without them a cut report would not
    // say so. A reading past its budget is a wrong price, which the meter
    // keeps.
    if (m_ownMeter) {
        m_ownMeter->Charge(units);
        return true;
    }
    return !m_partMeter || m_partMeter->Charge(units);
}

bool DelvarisReport::PartSpent() const { return !m_ownMeter && m_partMeter && m_partMeter->Spent(); }

void DelvarisReport::OnOwnMeter(double units, double charged, const std::function<void()>& work) {
    // One meter for all of the report's own work, whose clock runs only
    // while the report works on its own: each stretch of it gets the
    // budget and the processor time the stretches before it left.
    const aquacommon::WorkRate& rate = m_config.workRate;
    m_own.budget += units;
    const double left = std::fmax(0, m_own.budget - m_own.used);
    aquacommon::WorkMeter meter(0, aquacommon::WorkRate{0, left, left, rate.unitSeconds, 0, rate.unitBytes});
    const aquacommon::WorkMeter whole(0, aquacommon::WorkRate{0, m_own.budget, m_own.budget, rate.unitSeconds, 0, 0});
    m_own.allowance = whole.Allowance();
    meter.Reallow(m_own.allowance - m_own.seconds);
    aquacommon::WorkMeter* const before = GetWorkMeter();
    SetWorkMeter(&meter);
    m_ownMeter = &meter;
    const double start = aquacommon::WorkMeter::ThreadSeconds();
    const int written = PagesWritten();
    // What it does is charged before it is done; it is done whatever the
    // meter says (the pages drawn are written, the document closed): a
    // reading past its ceiling is a wrong price, which the meter counts.
    meter.Charge(charged);
    work();
    m_own.seconds += aquacommon::WorkMeter::ThreadSeconds() - start;
    m_own.used += meter.Used();
    m_own.pagesWritten += PagesWritten() - written;
    m_own.spent = m_own.spent || meter.Spent();
    m_own.overTime = m_own.overTime || meter.OverTime();
    m_ownMeter = nullptr;
    SetWorkMeter(before);
}

void DelvarisReport::EndPartPages(PartWork& part, const wxXmlNode* next) {
    part.firstPage = m_partPages.empty() ? 1 : m_partPages.back().first;
    part.lastPage = PageNo();
    const int written = PagesWritten();
    // A few pages that cost little are kept to the end, as a short report's
    // are (kUnitsKeptBetweenParts), where the next part can't make the
    // document write them on its clock; they are then written on the
    // report's own meter.
    double nextUnits = 0, nextPages = 0;
    if (next) {
        nextUnits = SharedBudget(PartBudget(next));
        nextPages = nextUnits / work::kWorkPerPage + work::kPagesANextPartMayAdd;
    }
    const double units = UnitsUnwritten();
    if (units <= work::kUnitsKeptBetweenParts && KeepsUnwritten(PagesUnwritten(), units) &&
        KeepsUnwritten(static_cast<int>(PagesUnwritten() + nextPages), units + nextUnits)) {
        part.kept = part.lastPage >= part.firstPage;
        return;
    }
    // The pages kept of the parts before are theirs: written first, on the
    // report's own meter, not on this part's.
    const int before = part.firstPage - 1;
    int others = 0;
    if (before > written) {
        const double kept = UnitsUnwritten(before);
        OnOwnMeter(kept, kept, [&] { WritePagesUpTo(before); });
        others = PagesWritten() - written;
    }
    WritePagesUpTo(part.lastPage);
    // Those it wrote as they finished, and those written now.
    part.pagesWritten = PagesWritten() - m_writtenBeforePart - others;
}

void DelvarisReport::StartPart(const wxXmlNode* node) {
    // No section goes on into the next part.
    EndSectionHead();
    const bool cut = m_partMeter && m_partMeter->Spent();
    // The part's pages, its last included, are written on its own meter,
    // within its clock, never on the next part's (whose clock would see
    // them) nor at the end, after every part's clock; but for a few that
    // cost little, which the report writes on its own meter
    // (EndPartPages). A part that reaches its clock only now printed all it
    // had: it is not said to be cut short.
    if (m_partMeter) {
        PartWork part{m_partModule, m_partMeter->Used(), m_partMeter->Budget()};
        EndPartPages(part, node);
        m_partsWork.push_back(part);
    }
    m_writtenBeforePart = PagesWritten();
    // The pages from here on are the next part's, or after the last the
    // report's own (its disclaimer, its last page).
    m_partPages.emplace_back(PageNo() + 1, node ? XMLHelpers::AttributeAsString(node, wxS("module"), wxString())
                                                      .utf8_string()
                                                : std::string());
    // What a part whole did not take of its processor time is the later
    // parts': the report's parts then still take no more than their shares
    // together, and a part that takes less of its share than its budget
    // paid for (an honest general part takes half) leaves the parts after
    // it room on a slow or busy machine. Nothing is taken from any part.
    if (m_partMeter && !cut && std::isfinite(m_partMeter->Allowance()))
        m_secondsLeftOver +=
            std::fmax(0.0, m_partMeter->Allowance() - (aquacommon::WorkMeter::ThreadSeconds() - m_partStart));
    if (cut) {
        const aquacommon::WorkMeter& meter = *m_partMeter;
        // A part the others left less time, or fewer units, than it would
        // have had alone is not told its data cost too much.
        const char* reason =
            meter.OverTime()
                ? (m_partShared ? "It reached its share of the processor time the report's parts may take together."
                                : "It reached the processor time its project data may cost the report.")
            : meter.OverMemory() ? "It reached the memory its project data may cost the report."
            : m_partUnitsShared  ? "It reached its share of the work the report's parts may cost together."
                                 : "It reached the work its project data may cost the report.";
        m_cutParts.push_back(
            {m_partModule, reason,
             fmt::format("{:.0f} of {:.0f} units of work, {:.2f} of {:.2f} s of processor time", meter.Used(),
                         meter.Budget(), aquacommon::WorkMeter::ThreadSeconds() - m_partStart, meter.Allowance())});
    }
    SetWorkMeter(nullptr);
    m_partMeter.reset();
    m_partModule.clear();
    m_partShared = false;
    m_partUnitsShared = false;
    if (!node) return;
    m_partModule = XMLHelpers::AttributeAsString(node, wxS("module"), wxString()).utf8_string();
    // Each part gets its share of what the whole report may cost: its own
    // budget while the parts together stay within one part's cap, and its
    // share of the ceiling of processor time by its budget, so that many
    // large parts together take no longer than one part may.
    const aquacommon::WorkRate& rate = m_config.workRate;
    const double own = PartBudget(node), budget = SharedBudget(own);
    double ceiling = rate.ceilingSeconds;
    if (ceiling > 0 && m_partsBudget > 0) ceiling *= std::fmin(1, budget / std::fmin(m_partsBudget, rate.cap));
    m_partStart = aquacommon::WorkMeter::ThreadSeconds();
    m_partMeter.emplace(0, aquacommon::WorkRate{0, budget, budget, rate.unitSeconds, ceiling, rate.unitBytes});
    // A part made by the pipeline says what it may take in all, its
    // stylesheet step and its walk together (the report's ceiling shared
    // among its parts), and what its step took of that on a thread of its
    // own: the walk gets what is left, so that the parts together take no
    // more than the report may. A part that says only what its step took
    // has its share by budget for both.
    double allowance = 0;
    const bool given = node->GetAttribute(wxS("allowance")).ToCDouble(&allowance) && allowance >= 0 &&
                       std::isfinite(allowance);
    double step = 0;
    if (!node->GetAttribute(wxS("seconds")).ToCDouble(&step) || !(step > 0) || !std::isfinite(step)) step = 0;
    if (given || step > 0) m_partMeter->Reallow((given ? allowance : m_partMeter->Allowance()) - step);
    if (m_secondsLeftOver > 0 && std::isfinite(m_partMeter->Allowance())) {
        const double handed = m_budgetAhead > own ? m_secondsLeftOver * own / m_budgetAhead : m_secondsLeftOver;
        m_partMeter->Reallow(m_partMeter->Allowance() + handed);
        m_secondsLeftOver -= handed;
    }
    m_budgetAhead = std::fmax(0.0, m_budgetAhead - own);
    m_partShared = given && node->GetAttribute(wxS("shared")) == wxS("1");
    m_partUnitsShared = budget < own * (1 - 1e-9);
    SetWorkMeter(&*m_partMeter);
}

double DelvarisReport::PartBudget(const wxXmlNode* part) const {
    double bytes = 0;
    if (!part->GetAttribute(wxS("bytes")).ToCDouble(&bytes) || !(bytes >= 0)) bytes = 0;
    return std::fmin(m_config.workRate.cap, m_config.workRate.Budget(bytes) + m_titlesRoom);
}

double DelvarisReport::SharedBudget(double budget) const {
    const double floor = std::fmin(budget, m_config.workRate.base);
    return floor * m_floorShare + (budget - floor) * m_beyondShare;
}

void DelvarisReport::ShareReport(const wxXmlNode* root) {
    m_partsBudget = 0;
    m_secondsLeftOver = 0;
    // What the parts keep of their budgets before the rest is shared.
    double partsFloor = 0;
    m_floorShare = 1;
    m_beyondShare = 1;
    // The host's titles stand on every page of every part, whatever the
    // part's data: each part's budget pays for them on the pages its
    // constant pays for, as they are fitted for the headers.
    m_titlesRoom = work::kPagesOfAPart * HostTitlesWork();
    // The report's own meter has its own work's budget from the start, the
    // host's titles on its pages paid for as on a part's: a few pages of a
    // part kept and written on it as a part ends are never weighed against
    // a ceiling of processor time of their units alone, a few milliseconds
    // a busy machine passes in writing one page.
    m_own = OwnWork{};
    m_own.budget = work::kReportOwnWork + m_titlesRoom;
    if (!root) return;
    for (const wxXmlNode* child = root->GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == wxS("reportpart")) {
            const double budget = PartBudget(child);
            m_partsBudget += budget;
            partsFloor += std::fmin(budget, m_config.workRate.base);
        }
    }
    m_budgetAhead = m_partsBudget;
    const double cap = m_config.workRate.cap;
    if (m_partsBudget <= cap) return;
    if (partsFloor >= cap) {
        m_floorShare = cap / partsFloor;
        m_beyondShare = 0;
    } else {
        m_beyondShare = (cap - partsFloor) / (m_partsBudget - partsFloor);
    }
}

void DelvarisReport::WalkBound(const wxXmlNode* node) {
    double pages = 0;
    if (!node->GetAttribute(wxS("pages")).ToCDouble(&pages) || !(pages >= 0)) pages = 0;
    pages = std::min(pages, 1e6);
    const int limitPage = PageNo() + static_cast<int>(pages);
    const double limitY = GetY();
    const auto beyond = [&] { return PageNo() > limitPage || (PageNo() == limitPage && GetY() >= limitY); };
    SetPrintLimit(limitPage, limitY);
    bool reached = false;
    const wxXmlNode* leftOut = nullptr;
    for (const wxXmlNode* child = node->GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() != wxXML_ELEMENT_NODE) continue;
        if (child->GetName() == wxS("leftout")) {
            leftOut = child;
            continue;
        }
        if (reached) continue;
        if (PrintLimitReached() || beyond()) {
            reached = true;
            continue;
        }
        WalkElements(child, false);
    }
    reached = reached || PrintLimitReached();
    SetPrintLimit(0, 0);
    if (reached && leftOut && !PartSpent()) CreateReportPartFromXML(leftOut);
}

void DelvarisReport::CallXmlNodeHandler(const wxXmlNode* node) {
    if (!node) return;
    const wxString name = node->GetName().Lower();
    const auto handler = m_xmlHandlers.find(name);
    if (handler == m_xmlHandlers.end()) return;
    // The rows a running head stands above end where anything but a cell
    // or a line feed follows them (a cell's words, "msg", are no element
    // of their own here).
    if (name != wxS("cell") && name != wxS("ln")) m_runningHead = RunningHead();
    handler->second(node);
}

void DelvarisReport::CallDiagramNodeHandler(const wxXmlNode* node) {
    const wxString type = XMLHelpers::AttributeAsString(node, wxS("type"), wxString()).Lower();
    // Without "y" the diagram stands at the current y, rounded up to the
    // whole millimetre the handlers take, so that it never reaches into
    // what stands above it.
    const bool inFlow = !node->HasAttribute(wxS("y"));
    const int currentY = static_cast<int>(std::clamp(std::ceil(GetY()), 0.0, 1e9));
    const wxPoint position = XMLHelpers::AttributePairAsPoint(node, kXY, wxPoint(0, inFlow ? currentY : 0));
    const double width = XMLHelpers::AttributeAsInt(node, wxS("width"));
    const auto handler = m_diagramHandlers.find(type);
    if (handler == m_diagramHandlers.end()) return;
    // A diagram reads each of its parameters; the picture diagrams are
    // drawn into an image of their own.
    double parameters = 0;
    for (const wxXmlNode* child = node->GetChildren(); child; child = child->GetNext())
        parameters += work::kWorkPerParameter + work::kWorkPerCharacter * AttributeCharacters(child);
    if (!ChargePart((type.StartsWith(wxS("uf_")) ? work::kWorkPerPicture : work::kWorkPerDiagram) + parameters)) return;
    class InFlow {
    public:
        InFlow(bool& flag, bool value) : m_flag(flag) { m_flag = value; }
        ~InFlow() { m_flag = false; }
        InFlow(const InFlow&) = delete;
        InFlow& operator=(const InFlow&) = delete;

    private:
        bool& m_flag;
    };
    const InFlow flow(m_diagramInFlow, inFlow);
    handler->second(node, position, width);
}

// ---- Element handlers ------------------------------------------------------------

void DelvarisReport::GetProjectTypeFromXML(const wxXmlNode* node) {
    m_currentComponentType = XMLHelpers::GetNodeContent(node);
    m_hasROCC = m_currentComponentType == wxS("ROCC");
}

void DelvarisReport::GetProjectTitleFromXML(const wxXmlNode* node) {
    m_moduleType = PrintedText(node);
    m_moduleTitle.fitted = false;
}

void DelvarisReport::AddPage(const wxXmlNode*) {
    // A page of its own begins a section: the one before has ended.
    EndSectionHead();
    AddPage(-1, true);
}

void DelvarisReport::AddCompanyLogo(const wxXmlNode* node) {
    if (!HasCompanyLogo()) return;
    const wxPoint at = XMLHelpers::AttributePairAsPoint(node, kXY, CurrentPoint(*this));
    SetXYByPoint(at);
    ImageByPoint(m_config.companyLogo, at, 40, 0);
}

void DelvarisReport::AddBookmark(const wxXmlNode* node) {
    const double position = XMLHelpers::AttributeAsDouble(node, wxS("position"));
    const int level = XMLHelpers::AttributeAsInt(node, wxS("level"));
    // In the printout language, like every text of the report: a label
    // given as words (a marked word and its number) is printed as a cell's
    // words are, the label otherwise looked up whole.
    bool words = false;
    for (const wxXmlNode* child = node->GetChildren(); child && !words; child = child->GetNext())
        words = child->GetType() == wxXML_ELEMENT_NODE && child->GetName().Lower() == wxS("msg");
    const wxString label =
        words ? PrintedText(node) : TranslateText(XMLHelpers::AttributeAsString(node, wxS("label"), wxString()));
    Bookmark(label, level, position);
}

void DelvarisReport::SetPosition(const wxXmlNode* node) {
    SetXYByPoint(XMLHelpers::AttributePairAsPoint(node, kXY, CurrentPoint(*this)));
}

void DelvarisReport::AddLineFeed(const wxXmlNode* node) {
    wxString text;
    const bool given = node->GetAttribute(wxS("height"), &text) && !text.empty();
    Ln(given ? XMLHelpers::AttributeAsDouble(node, wxS("height")) : -1);
}

void DelvarisReport::AddCell(const wxXmlNode* node) {
    const wxPoint size = XMLHelpers::AttributePairAsPoint(node, kSize, wxPoint(0, 0));
    PrintedCell cell;
    cell.width = size.x;
    cell.height = size.y;
    cell.fill = XMLHelpers::AttributeAsBool(node, wxS("fill")) ? 1 : 0;
    cell.align = XMLHelpers::AttributeAsAlignment(node);
    cell.ln = XMLHelpers::AttributeAsBool(node, wxS("ln")) ? 1 : 0;
    cell.border = XMLHelpers::AttributeAsBorderType(node);
    cell.wrap = XMLHelpers::AttributeAsBool(node, wxS("wrap"));
    const wxString printed = PrintedText(node);
    const double characters = static_cast<double>(printed.length());
    // Characters no installed font has among those laid out to fit the
    // text to the cell: the text library looks for a font for each of them
    // every time it lays them out.
    std::vector<std::size_t> missing;
    const wxString laidOut = printed.Left(static_cast<std::size_t>(work::kCellCharactersLaidOut));
    aquacommon::svg::TextShapingWork(laidOut, 1, nullptr, &missing);
    // The runs the text library cuts what it lays out into: itemized once
    // here to tell them, then each laid out on its own every time the text
    // is measured to fit the cell (DrawCell).
    cell.runs = CellRuns(laidOut);
    if (!ChargePart(work::kWorkPerCell + work::kWorkPerCharacter * characters +
                    work::kWorkPerCellCharacter * std::min(characters, work::kCellCharactersLaidOut) +
                    work::kWorkPerMissingCellCharacter * static_cast<double>(missing.size()) +
                    work::kWorkPerCellRun * static_cast<double>(cell.runs.size() > 1 ? cell.runs.size() - 1 : 0)))
        return;
    cell.text = aquacommon::PrintableText(printed, aquacommon::kPageLine);
    const wxString repeat = node->GetAttribute(wxS("repeat"));
    RunningHead& head = m_runningHead;
    const bool opened = head.open;
    head.open = false;
    // A place line without text ends the place before a page can break
    // here: the page it starts shows no place its rows don't stand in.
    if (repeat == wxS("place") && cell.text.empty()) head.place = PrintedCell();
    if (cell.wrap)
        DrawWrappedCell(cell);
    else
        DrawCell(cell);
    // Kept once drawn, so that a page it starts itself doesn't show it twice.
    if (repeat == wxS("head")) {
        if (!opened) head = RunningHead();
        head.cells.push_back(cell);
        head.family = GetFontFamily();
        head.style = GetFontStyle();
        head.size = GetFontSize();
        head.open = true;
    } else if (repeat == wxS("place") && !head.cells.empty() && !cell.text.empty()) {
        head.place = cell;
    }
}

void DelvarisReport::DrawCell(const PrintedCell& cell) {
    // A text wider than the cell is cut with an ellipsis, so that it never
    // runs over the cell's neighbours (a width of 0 reaches the right margin).
    const double width = cell.width != 0 ? cell.width : GetPageWidth() - GetRightMargin() - GetX();
    // Each time the text is laid out to be measured, the runs of what is
    // laid out (those of the text as it was itemized that begin within it).
    const auto measuring = [&](std::size_t length) {
        const auto runs = std::count_if(cell.runs.begin(), cell.runs.end(),
                                        [&](std::size_t start) { return start > 0 && start < length; });
        if (runs > 0) ChargePart(work::kWorkPerCellRun * static_cast<double>(runs));
    };
    const wxString shown = FittingText(cell.text, width - 2 * GetCellMargin(), measuring);
    // Each character of it no installed font has is drawn as a box of its
    // code, and each glyph the document places on its own (a mark on its
    // letter) is written with a position of its own, many times what a
    // letter costs: counted as in a line of formatted text, and charged
    // before the cell is drawn, so that what the writer does with them is
    // paid for while the meter runs.
    std::vector<std::size_t> boxed;
    aquacommon::svg::TextShapingWork(shown, 1, nullptr, &boxed);
    // Each run of what is shown is laid out, drawn and written on its own:
    // those of the text as it was measured that begin within it.
    const auto drawnRuns = std::count_if(cell.runs.begin(), cell.runs.end(),
                                         [&](std::size_t start) { return start > 0 && start < shown.length(); });
    const double dear = work::kWorkPerMissingGlyph * static_cast<double>(boxed.size()) +
                        work::kWorkPerPositionedCellGlyph * PlacedGlyphs(shown) +
                        work::kWorkPerCellRunDrawn * static_cast<double>(drawnRuns);
    if (dear > 0 && !ChargePart(dear)) return;
    Cell(cell.width, cell.height, shown, cell.border, cell.ln, cell.align, cell.fill);
}

void DelvarisReport::DrawWrappedCell(const PrintedCell& cell) {
    const double room =
        (cell.width != 0 ? cell.width : GetPageWidth() - GetRightMargin() - GetX()) - 2 * GetCellMargin();
    // The rest of the text still to be drawn, as a cell of its own; each
    // line but the last moves below itself, in the cell's column.
    PrintedCell rest = cell;
    rest.text = aquacommon::OneLine(cell.text);
    for (bool first = true;; first = false) {
        if (!first) {
            const wxString laidOut = rest.text.Left(static_cast<std::size_t>(work::kCellCharactersLaidOut));
            std::vector<std::size_t> missing;
            aquacommon::svg::TextShapingWork(laidOut, 1, nullptr, &missing);
            rest.runs = CellRuns(laidOut);
            if (!ChargePart(work::kWorkPerCell + work::kWorkPerCellCharacter * static_cast<double>(laidOut.length()) +
                            work::kWorkPerMissingCellCharacter * static_cast<double>(missing.size()) +
                            work::kWorkPerCellRun *
                                static_cast<double>(rest.runs.size() > 1 ? rest.runs.size() - 1 : 0)))
                return;
        }
        const auto measuring = [&](std::size_t length) {
            const auto runs = std::count_if(rest.runs.begin(), rest.runs.end(),
                                            [&](std::size_t start) { return start > 0 && start < length; });
            if (runs > 0) ChargePart(work::kWorkPerCellRun * static_cast<double>(runs));
        };
        const std::size_t fits = FittingLength(rest.text, room, measuring);
        // What fits is the last line; a cell too narrow for even one
        // character shows what any cell would.
        if (fits >= rest.text.length() || fits == 0) {
            DrawCell(rest);
            return;
        }
        std::size_t end = fits;
        if (rest.text[fits] != ' ') {
            const std::size_t blank = rest.text.rfind(' ', fits);
            if (blank != wxString::npos && blank > 0) end = blank;
        }
        PrintedCell line = rest;
        line.text = rest.text.Left(end);
        line.text.Trim(true);
        line.runs.erase(std::remove_if(line.runs.begin(), line.runs.end(),
                                       [&](std::size_t start) { return start >= line.text.length(); }),
                        line.runs.end());
        rest.text = rest.text.Mid(end);
        rest.text.Trim(false);
        if (rest.text.empty()) {
            DrawCell(line);
            return;
        }
        line.ln = 2;
        DrawCell(line);
        if (PartSpent()) return;
    }
}

std::vector<std::size_t> DelvarisReport::CellRuns(const wxString& text) const {
    // Letters before the phonetic and the combining marks' blocks (Latin
    // with its accents, digits, signs) are one run in any font the report
    // sets: a plain text is not itemized to be told so.
    if (std::all_of(text.begin(), text.end(), [](wxUniChar c) { return c.GetValue() < 0x250; }))
        return text.empty() ? std::vector<std::size_t>() : std::vector<std::size_t>{0};
    return TextRuns(text);
}

namespace {

/// Where a section's heading stands on a page it goes on to, as on its
/// first page (the stylesheets' "setxy" below the page header), its line's
/// height, and the gap below it.
constexpr double kSectionHeadTop = 33;
constexpr double kSectionHeadHeight = 5;
constexpr double kSectionHeadGap = 2;

} // namespace

void DelvarisReport::SetSectionHead(const wxXmlNode* node) {
    EndSectionHead();
    const wxString printed = PrintedText(node);
    PrintedCell cell;
    cell.height = kSectionHeadHeight;
    cell.ln = 1;
    cell.text = aquacommon::PrintableText(printed, aquacommon::kPageLine);
    const wxString laidOut = cell.text.Left(static_cast<std::size_t>(work::kCellCharactersLaidOut));
    std::vector<std::size_t> missing;
    aquacommon::svg::TextShapingWork(laidOut, 1, nullptr, &missing);
    cell.runs = CellRuns(laidOut);
    // Priced as a cell of its words, once: each page it is drawn on pays
    // for drawing it, as for the running head.
    if (!ChargePart(work::kWorkPerCell + work::kWorkPerCharacter * static_cast<double>(printed.length()) +
                    work::kWorkPerCellCharacter * static_cast<double>(laidOut.length()) +
                    work::kWorkPerMissingCellCharacter * static_cast<double>(missing.size()) +
                    work::kWorkPerCellRun * static_cast<double>(cell.runs.size() > 1 ? cell.runs.size() - 1 : 0)))
        return;
    if (cell.text.empty()) return;
    m_sectionHead = SectionHead{cell, GetFontFamily(), GetFontSize()};
    SetTopMargin(BodyTop());
}

void DelvarisReport::EndSectionHead() {
    if (!m_sectionHead) return;
    m_sectionHead.reset();
    SetTopMargin(kTopMargin);
}

double DelvarisReport::BodyTop() const {
    return m_sectionHead ? kSectionHeadTop + kSectionHeadHeight + kSectionHeadGap : kBodyTop;
}

void DelvarisReport::AddSectionHead() {
    if (!m_sectionHead) return;
    SetFont(m_sectionHead->family, wxS("B"), m_sectionHead->size);
    SetXY(GetLeftMargin(), kSectionHeadTop);
    DrawCell(m_sectionHead->cell);
    SetXY(GetLeftMargin(), BodyTop());
}

void DelvarisReport::AddRunningHead() {
    const RunningHead& head = m_runningHead;
    if (head.cells.empty()) return;
    SetFont(head.family, head.style, head.size);
    SetXY(GetLeftMargin(), GetY());
    for (const PrintedCell& cell : head.cells) DrawCell(cell);
    if (!head.place.text.empty()) DrawCell(head.place);
}

void DelvarisReport::AddXMLCell(const wxXmlNode* node) {
    const int width = XMLHelpers::AttributePairAsPoint(node, kSize, wxPoint(0, 0)).x;
    const double leftMargin = GetLeftMargin();
    const double rightMargin = GetRightMargin();
    SetX(leftMargin);
    if (width > 0) SetRightMargin(GetPageWidth() - GetX() - width);
    bool spent = false;
    const std::unique_ptr<wxXmlNode> printable =
        PrintableMarkup(node, [this](double units) { return ChargePart(units); }, spent);
    if (!spent) WriteXml(printable ? printable.get() : node);
    SetLeftMargin(leftMargin);
    SetRightMargin(rightMargin);
}

void DelvarisReport::AddDiagram(const wxXmlNode* node) {
    // No automatic page break while a diagram is drawn: whether it begins a
    // new page is decided once, for the whole drawing (BeginDrawing).
    // Afterwards breaks are on again with the bottom margin the report had
    // before, whatever the drawing did to it and however it ended.
    class Restore {
    public:
        explicit Restore(DelvarisReport& report) : m_report(report), m_margin(report.GetBreakMargin()) {}
        ~Restore() { m_report.SetAutoPageBreak(true, m_margin); }
        Restore(const Restore&) = delete;
        Restore& operator=(const Restore&) = delete;

    private:
        DelvarisReport& m_report;
        double m_margin;
    };
    const Restore restore(*this);
    DisableAutoPageBreak();
    CallDiagramNodeHandler(node);
}

// ---- Drawings in the flow of the page ------------------------------------------------

namespace {

/// A drawing that ends this little below the bottom margin still fits: the
/// room asked for by a cell above it is measured with other sums.
constexpr double kFitTolerance = 1e-6;

} // namespace

double DelvarisReport::BeginDrawing(double y, double height) {
    m_drawingStartX = GetX();
    m_drawingBrokePage = false;
    const double bottom = GetPageHeight() - GetBreakMargin();
    const bool fitsHere = !(y + height > bottom + kFitTolerance);
    const bool fitsOnANewPage = !(BodyTop() + height > bottom + kFitTolerance);
    if (PageNo() == 0 || fitsHere || !fitsOnANewPage) return y;
    AddPage(-1, true);
    m_drawingBrokePage = true;
    return GetY();
}

void DelvarisReport::EndDrawing(bool inFlow, double x, double top, double width, double height) {
    DrawingPlaced(x, top, width, height);
    if (!inFlow && !m_drawingBrokePage) return;
    if (m_drawingRow.page == PageNo() && m_drawingRow.top == top)
        m_drawingRow.tallest = std::max(m_drawingRow.tallest, height);
    else
        m_drawingRow = {PageNo(), top, height};
    SetXY(m_drawingStartX, top);
    SetLastCellHeight(m_drawingRow.tallest);
}

void DelvarisReport::DrawingPlaced(double, double, double, double) {}
