// The report pipeline: project XML trees through their stylesheets, one
// task per report part, joined into one report tree, translated and built.
#include <aquacommon/ipoparser.h>
#include <aquacommon/language.h>
#include <aquacommon/printable_text.h>
#include <aquacommon/report/project_data_to_xml_converter.h>
#include <aquacommon/report/report_controller.h>
#include <aquacommon/report/report_work.h>
#include <aquacommon/work_meter.h>
#include <aquacommon/xslt_transformer.h>

#include "report/printed_data.h"
#include "report/step_turns.h"

#include <wx/filename.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstddef>
#include <exception>
#include <functional>
#include <future>
#include <limits>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

using Result = std::unique_ptr<wxXmlNode>;
using aquacommon::report::XPathNumber;

/// The stylesheet's full path: a plain file name inside the folder. Names
/// come from the catalogue, so one that would reach elsewhere is refused.
wxString StylesheetPath(const wxString& directory, const wxString& name) {
    const bool plain = !name.empty() && name != wxS(".") && name != wxS("..") &&
                       name.find_first_of(wxString(wxS("/\\")) + wxUniChar(0)) == wxString::npos;
    if (!plain) throw std::runtime_error("Report stylesheet name not allowed: " + name.utf8_string());
    wxFileName path(directory, name);
    path.MakeAbsolute();
    return path.GetFullPath();
}

/// Runs the task here and now; its value or its exception waits in the future.
template <class Task, class Value = std::invoke_result_t<Task>>
std::future<Value> RunHere(Task task) {
    std::promise<Value> done;
    try {
        if constexpr (std::is_void_v<Value>) {
            task();
            done.set_value();
        } else {
            done.set_value(task());
        }
    } catch (...) {
        done.set_exception(std::current_exception());
    }
    return done.get_future();
}

/// Starts the task on a thread of its own. Where no thread can be started
/// the task runs here and now, so the report is still made.
template <class Task, class Value = std::invoke_result_t<Task>>
std::future<Value> Start(Task task) {
    try {
        return std::async(std::launch::async, task);
    } catch (const std::system_error&) {
        return RunHere(task);
    }
}

/// Sets the promise once: when told to, or when it goes out of scope,
/// however the scope is left.
class SignalOnce {
public:
    explicit SignalOnce(std::promise<void>& promise) : m_promise(promise) {}
    ~SignalOnce() { Send(); }
    SignalOnce(const SignalOnce&) = delete;
    SignalOnce& operator=(const SignalOnce&) = delete;
    void Send() {
        if (m_sent) return;
        m_sent = true;
        m_promise.set_value();
    }

private:
    std::promise<void>& m_promise;
    bool m_sent = false;
};

/// The processor time that making a part's tree ready for its stylesheet
/// may take: the texts made printable and the stage headings marked cost
/// what the tree holds, and a project can be made of several documents
/// that each load within their own bounds, so the making ready is clocked
/// as the stylesheet is. The thread's clock is read after every
/// kWorkPerReading units of work: a node costs kWorkPerNode, a text read
/// or made printable a unit for each of its characters.
class ReadyClock {
public:
    static constexpr double kWorkPerNode = 64;
    static constexpr double kWorkPerReading = 65536;

    explicit ReadyClock(double seconds) : m_end(aquacommon::WorkMeter::ThreadSeconds() + seconds) {}

    /// Counts the work; throws XsltTimeLimitError once the clock has run out.
    void Charge(double work) {
        m_work += work;
        if (m_work < kWorkPerReading) return;
        m_work = 0;
        if (aquacommon::WorkMeter::ThreadSeconds() > m_end)
            throw XsltTimeLimitError(
                "Making the project data ready for its stylesheet reached its limit of processor time");
    }

private:
    double m_end;
    double m_work = 0;
};

/// Makes the texts of a project tree printable (aquacommon::PrintableText,
/// as flowing text, the most any place of the report shows) before the
/// stylesheets copy them into every place they print them: a project's
/// text costs the report what its places show, not as often as it is
/// printed. Texts the report shows as they are stay as they are.
void MakePrintable(wxXmlNode* root, ReadyClock& clock) {
    using aquacommon::kFlowingText;
    std::vector<wxXmlNode*> next{root};
    while (!next.empty()) {
        wxXmlNode* node = next.back();
        if (!node) {
            next.pop_back();
            continue;
        }
        next.back() = node->GetNext();
        clock.Charge(ReadyClock::kWorkPerNode);
        for (wxXmlAttribute* attribute = node->GetAttributes(); attribute; attribute = attribute->GetNext()) {
            clock.Charge(ReadyClock::kWorkPerNode + static_cast<double>(attribute->GetValue().length()));
            if (!aquacommon::IsPrintable(attribute->GetValue(), kFlowingText))
                attribute->SetValue(aquacommon::PrintableText(attribute->GetValue(), kFlowingText));
        }
        if (node->GetType() == wxXML_TEXT_NODE || node->GetType() == wxXML_CDATA_SECTION_NODE) {
            clock.Charge(static_cast<double>(node->GetContent().length()));
            if (!aquacommon::IsPrintable(node->GetContent(), kFlowingText))
                node->SetContent(aquacommon::PrintableText(node->GetContent(), kFlowingText));
        }
        next.push_back(node->GetChildren());
    }
}

/// Calls `visit` with each child element of that name, in order.
template <typename Visit>
void ForEachChild(const wxXmlNode* node, const wxString& name, Visit visit) {
    for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext())
        if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == name) visit(child);
}

/// Leaves in a part's tree what its pages can print, where its stylesheet
/// is the report's own (the general part's always is): the stylesheet then
/// reads no more than it prints. Whether it chose (and may have freed).
bool ChoosePrinted(wxXmlNode* root, const wxString& stylesheet, bool general, int pageList) {
    if (general) {
        aquacommon::report::ChooseGeneralPrinted(root);
        return true;
    }
    if (stylesheet != wxString::FromUTF8(aquacommon::report::kModuleStylesheet)) return false;
    aquacommon::report::ChooseModulePrinted(root, pageList);
    return true;
}

/// The attributes of a node.
double AttributeCount(const wxXmlNode* node) {
    double count = 0;
    for (const wxXmlAttribute* attribute = node->GetAttributes(); attribute; attribute = attribute->GetNext()) ++count;
    return count;
}

/// Whether a pass is a closed circuit: its stages numbered above 100 are
/// then its cycle's, whose table has headings of its own.
bool IsClosedCircuit(const wxXmlNode* pass, ReadyClock& clock) {
    bool closed = false;
    ForEachChild(pass, wxS("details"), [&](const wxXmlNode* details) {
        ForEachChild(details, wxS("detail"), [&](const wxXmlNode* d) {
            // Two looks through its attributes.
            clock.Charge(ReadyClock::kWorkPerNode + 2 * AttributeCount(d));
            closed = closed || (d->GetAttribute(wxS("class")) == wxS("pass") &&
                                d->GetAttribute(wxS("name")) == wxS("ccd.cycle.count.rounded"));
        });
    });
    return closed;
}

/// Where a stage table's column stands as an engineer reads a stage: its
/// counts (vessels, elements), flows, pressures and recoveries first, then
/// what else the stage says (temperature, duration, energy ...), then its
/// analyses: the TDS, then ion by ion with the feed, permeate and
/// concentrate of each side by side. Columns of one rank keep the order in
/// which they first appear.
struct ColumnRank {
    int group = 0;
    int ion = 0;
    int side = 0;
    bool operator<(const ColumnRank& other) const {
        return std::tie(group, ion, side) < std::tie(other.group, other.ion, other.side);
    }
};

ColumnRank RankColumn(const wxString& name) {
    // The ions in the order of a water's analysis: cations, then anions and
    // the rest.
    static const char* const kIons[] = {"tds",  "na",  "ca",  "mg",       "k",       "sr",     "ba",  "nh4", "fe2",
                                        "mn",   "al",  "x1",  "x2",       "na.plus", "h.plus", "cl",  "so4", "co3",
                                        "hco3", "no3", "no2", "f",        "sio2",    "b",      "po4", "br",  "as3",
                                        "as5",  "y1",  "y2",  "oh.minus", "co2",     "cl.plus"};
    static const char* const kSides[] = {"feed", "permeate", "concentrate"};
    const wxString side = name.BeforeFirst('.');
    const wxString rest = name.AfterFirst('.');
    int sideIndex = 3;
    for (int i = 0; i < 3; ++i)
        if (side == kSides[i] || (i == 2 && side == wxS("conc"))) sideIndex = i;
    if (sideIndex < 3)
        for (int i = 0; i < static_cast<int>(std::size(kIons)); ++i)
            if (rest == kIons[i]) return {5, i, sideIndex};
    const auto endsWith = [&name](const char* tail) {
        const wxString t = wxString::FromUTF8(tail);
        return name == t || name.EndsWith(wxS(".") + t);
    };
    if (name == wxS("vessels")) return {0, 0, 0};
    if (name == wxS("element.count") || name == wxS("elements")) return {0, 1, 0};
    if (name == wxS("modules") || endsWith("count")) return {0, 2, 0};
    if (endsWith("flow") || name == wxS("flux")) return {1, 0, sideIndex};
    if (endsWith("pressure") || name == wxS("tmp") || name == wxS("pressure.drop")) return {2, 0, sideIndex};
    if (endsWith("recovery")) return {3, 0, 0};
    return {4, 0, 0};
}

/// Marks the first of each class and name among a pass's stage details
/// (MarkStageHeadings), and the pass as marked; marks a stage's details of
/// a class and name it has before (repeated="true"); marks the pass and
/// each of its stages with the least row of the stage tables their own row
/// can take, the rows of the passes before taken as at least `before`.
/// Returns the least rows of the tables so far with this pass's.
size_t MarkPassHeadings(wxXmlNode* pass, size_t before, ReadyClock& clock) {
    clock.Charge(ReadyClock::kWorkPerNode);
    const bool closed = IsClosedCircuit(pass, clock);
    std::set<std::pair<wxString, wxString>> seen[2];
    // The first detail of each class and name of each table, numbered once
    // all are known, in the columns' order.
    std::vector<std::pair<ColumnRank, wxXmlNode*>> firsts[2];
    const auto mark = [&seen, &firsts](wxXmlNode* d, bool cycle) {
        d->DeleteAttribute(wxS("heading"));
        if (seen[cycle].emplace(d->GetAttribute(wxS("class")), d->GetAttribute(wxS("name"))).second)
            firsts[cycle].emplace_back(RankColumn(d->GetAttribute(wxS("name"))), d);
    };
    const auto setRow = [](wxXmlNode* node, size_t row) {
        node->DeleteAttribute(wxS("row"));
        node->AddAttribute(wxS("row"), wxString::Format(wxS("%zu"), row));
    };
    std::vector<std::pair<wxXmlNode*, bool>> stages;
    size_t count[2] = {0, 0};
    ForEachChild(pass, wxS("stages"), [&](wxXmlNode* stagesNode) {
        ForEachChild(stagesNode, wxS("stage"), [&](wxXmlNode* stage) {
            clock.Charge(ReadyClock::kWorkPerNode);
            const bool cycle = closed && XPathNumber(stage->GetAttribute(wxS("id"))) > 100;
            stages.emplace_back(stage, cycle);
            ++count[cycle];
            std::set<std::pair<wxString, wxString>> own;
            ForEachChild(stage, wxS("details"), [&](wxXmlNode* details) {
                ForEachChild(details, wxS("detail"), [&](wxXmlNode* d) {
                    // Two sets of names and the attributes changed: some
                    // eight looks through its attributes.
                    clock.Charge(4 * ReadyClock::kWorkPerNode + 8 * AttributeCount(d));
                    mark(d, cycle);
                    d->DeleteAttribute(wxS("repeated"));
                    if (!own.emplace(d->GetAttribute(wxS("class")), d->GetAttribute(wxS("name"))).second)
                        d->AddAttribute(wxS("repeated"), wxS("true"));
                });
            });
        });
    });
    for (auto& table : firsts) {
        clock.Charge(ReadyClock::kWorkPerNode * table.size());
        std::stable_sort(table.begin(), table.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        size_t place = 0;
        for (const auto& first : table)
            first.second->AddAttribute(wxS("heading"), wxString::Format(wxS("%zu"), ++place));
    }
    // A table takes at least its gap, its row of headings and a row of each
    // of its stages; the pass's heading row is its first. The cycles'
    // table follows its ordinary one.
    setRow(pass, before + 1);
    size_t place[2] = {0, 0};
    for (const auto& [stage, cycle] : stages) setRow(stage, before + 2 + ++place[cycle] + (cycle ? count[0] + 2 : 0));
    pass->DeleteAttribute(wxS("headings"));
    pass->AddAttribute(wxS("headings"), wxS("marked"));
    return before + count[0] + 2 + (count[1] > 0 ? count[1] + 2 : 0);
}

/// Marks, in each pass, the stage details that open a heading of the
/// stylesheets' stage tables: the first detail of each class and name among
/// the pass's ordinary stages, and among its cycle stages (in a
/// closed-circuit pass, one with "pass/ccd.cycle.count.rounded", the stages
/// of ids from 101 on), with heading="n", n the heading's place among
/// those of its table (from 1) in an engineer's order (RankColumn), not the
/// details' names' (the tree holds a stage's details sorted by class and
/// name, so "element.count" came first and all "concentrate.*" before
/// "feed.flow"), which the stylesheets follow: a table too wide for
/// its page is printed in bands of columns, and the place says a heading's
/// band without counting the headings before it. A set of the names seen
/// finds them in one walk; the stylesheets' own means (a key of each class
/// and name, asked once for each detail) cost the number of stages for each
/// detail, and a pass of 12,000 stages took about a minute. Each pass says
/// that its details are marked (headings="marked"), so that the stylesheets
/// leave them out of that key, whose groups libxslt builds in the square of
/// their size: every key of a stylesheet is built when the first is asked
/// for. Each pass and stage also says the least row of the stage tables,
/// counted from the first pass of its project, that its own row can take
/// (row="n"): the tables print a project's passes one after the other, each
/// table at least its gap, its row of headings and a row of each stage, so
/// that the stylesheets index only the stages whose rows their bound can
/// reach, and each stage detail of a class and name its stage has before
/// says so (repeated="true"): a stage's cell shows the first, and libxslt
/// builds a key's group in the square of its size. Every element the
/// stylesheets read is walked (every "passes" of each project, every
/// "stages" and "details" of a pass or stage), so that no stage detail of
/// a pass said to be marked is left unmarked. Texts must be printable
/// already, as the stylesheets see them.
void MarkStageHeadings(wxXmlNode* root, ReadyClock& clock) {
    ForEachChild(root, wxS("project"), [&clock](wxXmlNode* project) {
        size_t rows = 0;
        ForEachChild(project, wxS("passes"), [&](wxXmlNode* passes) {
            ForEachChild(passes, wxS("pass"), [&](wxXmlNode* pass) { rows = MarkPassHeadings(pass, rows, clock); });
        });
    });
}

/// Readies a part's tree for its stylesheet within `seconds` of this
/// thread's processor time: its texts printable, its stage headings
/// marked. Throws XsltTimeLimitError beyond them.
void PreparePart(wxXmlNode* root, double seconds) {
    ReadyClock clock(seconds);
    MakePrintable(root, clock);
    MarkStageHeadings(root, clock);
}

/// The operations of the stylesheet processor a part's stylesheet may take
/// (XsltInMemoryTransformer::LimitOperations): kOperationsPerUnit for each
/// unit of the budget its project data pays for.
unsigned long PartOperations(double bytes) {
    return static_cast<unsigned long>(aquacommon::report::kOperationsPerUnit *
                                      aquacommon::report::kReportWork.Budget(bytes));
}

/// Has the C library's allocator sort out the memory this thread freed
/// (the project trees, millions of small blocks), as it otherwise does at
/// the next request for a larger block: the step that made that request
/// would pay for it out of its clock (some 0.4 to 1 s after four trees of
/// 28 MB). The parts whose trees were freed pay for it instead, by what
/// freeing each took. The memory stays the thread's, for the report to
/// take up again.
void SortFreedMemory() {
    void* volatile block = std::malloc(64 * 1024);
    std::free(block);
}

/// The threads the parts' steps run on, one part after another, besides
/// the general part's when that runs on the caller's thread: each step
/// holds a document of its part's tree and what its stylesheet makes of it
/// (some 400 MB for a module part of 250,000 details), so that eight such
/// parts at once took 3 GB; and the C library's allocator keeps what a
/// thread freed for that thread's heap, so that a thread for each part
/// kept each part's memory (four parts of 250,000 short details grew the
/// report by 1.1 to 1.2 GB, where two threads keep two parts' memory).
constexpr std::size_t kStepThreads = 2;

/// Begins a part's result with the element that tells the report which part
/// its elements are and what its project data weighed: the report's meter
/// of the part follows from it (DelvarisReport::CreateReportPartFromXML).
Result BeginWithPart(Result result, const std::string& module, double bytes) {
    auto* marker = new wxXmlNode(wxXML_ELEMENT_NODE, wxS("reportpart"));
    marker->AddAttribute(wxS("module"), wxString::FromUTF8(module));
    marker->AddAttribute(wxS("bytes"), wxString::Format(wxS("%.0f"), bytes));
    marker->SetParent(result.get());
    marker->SetNext(result->GetChildren());
    result->SetChildren(marker);
    return result;
}

/// The part's tree through its stylesheet: the stylesheet reads a document
/// made from the tree as it is, never the tree written as text and parsed
/// again (whose parser refuses a text of more than 10 MB). The stylesheet
/// may take `operations` (PartOperations of the tree's weight) and `seconds`
/// of this thread's processor time from now, and hold `memory` bytes
/// (StepMemoryBytes of the tree's weight).
Result TransformPart(const wxXmlNode& root, const wxString& stylesheetPath, const wxString& unitSystem,
                     const wxString& decimalSeparator, int pageList, unsigned long operations, double seconds,
                     double memory, bool freeWhileCopying = false, const std::function<void()>& read = {}) {
    // Numbers are formatted in the "C" locale on this thread alone; other
    // threads and the process keep theirs.
    const LocaleGuard cLocale("C");
    XsltInMemoryTransformer transformer;
    transformer.FreeResultWhileCopying(freeWhileCopying);
    transformer.LimitOperations(operations);
    transformer.LimitSeconds(seconds);
    transformer.LimitMemory(memory);
    return Result(transformer.Transform(root, stylesheetPath, unitSystem, decimalSeparator, pageList, read));
}

/// Tells the walk of a part made (its "reportpart" element) the processor
/// seconds the part may take, its step and its walk together, and those
/// its step took: the walk may take what is left
/// (DelvarisReport::CreateReportPartFromXML); and whether the other parts
/// left it less than it would have had alone.
void TellSeconds(wxXmlNode& marker, double allowance, double took, bool shared) {
    marker.AddAttribute(wxS("allowance"), wxString::FromCDouble(allowance, 4));
    marker.AddAttribute(wxS("seconds"), wxString::FromCDouble(took, 4));
    if (shared) marker.AddAttribute(wxS("shared"), wxS("1"));
}

/// A part's result whose children already name the report root as their
/// parent; `last` is its last child (null when it has none). A part left
/// out has the lines that say so for its result, and why.
struct AdoptedPart {
    Result root;
    wxXmlNode* last = nullptr;
    /// The processor seconds the part's step took, its tree made ready and
    /// its document made included.
    double seconds = 0;
    bool missing = false;
    std::string reason;
    std::string error;
};

/// Makes `report` the parent of the result's children, which stay linked
/// below the result's root until they are joined.
AdoptedPart Adopt(Result result, wxXmlNode* report) {
    AdoptedPart part;
    part.root = std::move(result);
    for (wxXmlNode* child = part.root->GetChildren(); child; child = child->GetNext()) {
        child->SetParent(report);
        part.last = child;
    }
    return part;
}

/// Why a part could not be made, as the report's line says it: texts of
/// the message catalogue.
constexpr const char* kNoMemoryForPart = "There was not enough memory to make it.";
constexpr const char* kStylesheetFailedOnPart = "Its stylesheet could not make it from the project's data.";
constexpr const char* kStylesheetStoppedOnPart = "It reached the work its project data may cost the report.";
constexpr const char* kStylesheetTimedOnPart = "It reached the processor time its project data may cost the report.";
constexpr const char* kStylesheetOverMemory = "It reached the memory its project data may cost the report.";
constexpr const char* kStylesheetTimedOnShare =
    "It reached its share of the processor time the report's parts may take together.";

/// Why a failure left a part out: the text of the report's line. A part
/// whose share of the report's processor time the other parts made smaller
/// than it would have been alone is not told its data cost too much.
const char* ReasonOf(const std::exception& failure, bool shared) {
    if (dynamic_cast<const std::bad_alloc*>(&failure)) return kNoMemoryForPart;
    if (dynamic_cast<const XsltOperationLimitError*>(&failure)) return kStylesheetStoppedOnPart;
    if (dynamic_cast<const XsltMemoryLimitError*>(&failure)) return kStylesheetOverMemory;
    if (dynamic_cast<const XsltTimeLimitError*>(&failure)) return shared ? kStylesheetTimedOnShare : kStylesheetTimedOnPart;
    return kStylesheetFailedOnPart;
}

/// The result that stands for a part left out: a page with a line saying
/// which part is missing and why, in the report's own elements, its texts
/// messages that the report translates, its header naming the part by its
/// code. The general part is named as such.
Result MissingPartLines(const std::string& module, const char* reason) {
    auto root = std::make_unique<wxXmlNode>(wxXML_ELEMENT_NODE, wxS("report"));
    const auto element = [](wxXmlNode* parent, const wxString& name,
                            std::initializer_list<std::pair<const char*, const char*>> attributes = {}) {
        auto* node = new wxXmlNode(wxXML_ELEMENT_NODE, name);
        for (const auto& [key, value] : attributes)
            node->AddAttribute(wxString::FromUTF8(key), wxString::FromUTF8(value));
        parent->AddChild(node);
        return node;
    };
    const auto text = [](wxXmlNode* parent, const wxString& content) {
        parent->AddChild(new wxXmlNode(wxXML_TEXT_NODE, wxString(), content));
    };
    // The page header names the part by its code, not the part before it.
    wxXmlNode* title = element(root.get(), wxS("projecttitle"));
    if (!module.empty()) text(title, wxString::FromUTF8(module));
    element(root.get(), wxS("page"));
    element(root.get(), wxS("setxy"), {{"x", "10"}, {"y", "33"}});
    wxXmlNode* line = element(root.get(), wxS("xmlcell"), {{"width", "270"}});
    if (module.empty()) {
        text(element(line, wxS("msg")), wxS("The general part of this report could not be made and is left out."));
    } else {
        text(element(line, wxS("msg")), wxS("A part of this report could not be made and is left out:"));
        text(line, wxS(" ") + wxString::FromUTF8(module) + wxS(". "));
    }
    text(element(line, wxS("msg")), wxString::FromUTF8(reason));
    return root;
}

} // namespace

// ---- ProjectDataToXmlConverter ---------------------------------------------------

ProjectDataToXmlConverter::ProjectDataToXmlConverter(const Input& input, const std::vector<ActiveReport>& reports)
    : m_input(input), m_reports(reports) {}

Result ProjectDataToXmlConverter::ConvertPart(Result root, const wxString& stylesheetPath, const wxString& unitSystem,
                                              const wxString& decimalSeparator, int pageList) {
    const double start = aquacommon::WorkMeter::ThreadSeconds();
    if (root) {
        const wxString name = wxFileName(stylesheetPath).GetFullName();
        ChoosePrinted(root.get(), name, name == wxString::FromUTF8(kGeneralStylesheet), pageList);
    }
    const double bytes = WeighPart(root.get());
    // Making the tree ready and transforming it share one clock, with room
    // left for freeing the tree and its document.
    const double clock = aquacommon::report::PartsSeconds({aquacommon::report::kReportWork.Budget(bytes)})[0] -
                         aquacommon::report::FreeingSeconds(bytes);
    PreparePart(root.get(), clock - (aquacommon::WorkMeter::ThreadSeconds() - start));
    const double seconds = clock - (aquacommon::WorkMeter::ThreadSeconds() - start);
    return TransformPart(*root, stylesheetPath, unitSystem, decimalSeparator, pageList, PartOperations(bytes),
                         std::fmax(seconds, 1e-9), aquacommon::report::StepMemoryBytes(bytes));
}

double ProjectDataToXmlConverter::WeighPart(const wxXmlNode* root) {
    if (!root) throw std::runtime_error("Unable to save project data structure to stream");
    double bytes = 0;
    double details = 0;
    std::vector<const wxXmlNode*> next{root};
    while (!next.empty()) {
        const wxXmlNode* node = next.back();
        if (!node) {
            next.pop_back();
            continue;
        }
        next.back() = node->GetNext();
        // "<name" ... "/>" or "</name>", each attribute ' name=""'.
        bytes += 2 * static_cast<double>(node->GetName().length()) + 5;
        if (node->GetType() == wxXML_ELEMENT_NODE && node->GetName() == wxS("detail")) ++details;
        for (const wxXmlAttribute* attribute = node->GetAttributes(); attribute; attribute = attribute->GetNext())
            bytes += static_cast<double>(attribute->GetName().length() + attribute->GetValue().length()) + 4;
        if (node->GetType() == wxXML_TEXT_NODE || node->GetType() == wxXML_CDATA_SECTION_NODE)
            bytes += static_cast<double>(node->GetContent().length());
        next.push_back(node->GetChildren());
    }
    return bytes + aquacommon::report::kBytesPerDetail * std::min(details, aquacommon::report::kAppendixRows);
}

Result ProjectDataToXmlConverter::GetAsXml() const { return GetAsXml(false); }

Result ProjectDataToXmlConverter::GetAsXml(bool generalHere) const { return GetAsXml(generalHere, nullptr); }

Result ProjectDataToXmlConverter::GetAsXml(bool generalHere, std::vector<MissingPart>* missing) const {
    if (m_converted) throw std::runtime_error("Report project data trees were already converted");

    struct Part {
        wxXmlNode* root;
        wxString stylesheet;
        int pageList;
        std::string module; ///< empty for the general part
    };
    std::vector<Part> parts{{m_input.root, wxString::FromUTF8(kGeneralStylesheet), -1, std::string()}};
    for (const ModuleXml& module : m_input.modules) {
        const auto report = std::find_if(m_reports.begin(), m_reports.end(), [&](const ActiveReport& r) {
            return wxString::FromUTF8(r.module) == module.module;
        });
        if (report != m_reports.end())
            parts.push_back({module.root, wxString::FromUTF8(report->xsltFile), report->pageList, report->module});
    }

    // Each tree is freed by its task: one shared by two parts, or still part
    // of another tree, would be freed twice.
    std::vector<const wxXmlNode*> roots;
    for (const Part& part : parts) {
        if (!part.root) continue;
        if (part.root->GetParent())
            throw std::runtime_error("Report project data trees must be distinct trees of their own");
        roots.push_back(part.root);
    }
    std::sort(roots.begin(), roots.end());
    if (std::adjacent_find(roots.begin(), roots.end()) != roots.end())
        throw std::runtime_error("Report project data trees must be distinct trees of their own");

    // From here on every tree is owned here until its task takes it over, so
    // each is freed exactly once however the conversion ends.
    m_converted = true;
    std::vector<Result> owned;
    owned.reserve(parts.size());
    for (const Part& part : parts) owned.emplace_back(part.root);

    // The report's root is made here, so that each task can make it the
    // parent of its result's children while the others still run; joining
    // the parts is then a pointer change per part.
    auto report = std::make_unique<wxXmlNode>(wxXML_ELEMENT_NODE, wxString());
    // A task only reads its project tree. The tree is freed here, by the
    // thread that made it, once its task has made the stylesheet's document
    // of it: freed by the tasks at once, each free would wait for this
    // thread's heap.
    std::vector<std::promise<void>> read(parts.size());
    std::vector<std::future<void>> wasRead;
    for (std::promise<void>& promise : read) wasRead.push_back(promise.get_future());
    // What freeing each tree took is its part's, and the allocator's
    // sorting of the blocks freed (SortFreedMemory) the trees' by what
    // each took: the part's walk gets that less. The trees are freed in
    // order; `waiting` waits for each task to have read its tree, else the
    // trees read by now are freed and the rest left for later: the general
    // part's step frees them, and a step that waits for its turn behind it
    // (StepTurns) has not read its tree.
    size_t freed = 0;
    std::vector<double> freedSeconds(parts.size());
    const auto freeTrees = [&](bool waiting) {
        const size_t first = freed;
        double all = 0;
        for (; freed < parts.size(); ++freed) {
            if (waiting)
                wasRead[freed].wait();
            else if (wasRead[freed].wait_for(std::chrono::seconds(0)) != std::future_status::ready)
                break;
            const double before = aquacommon::WorkMeter::ThreadSeconds();
            owned[freed].reset();
            freedSeconds[freed] = aquacommon::WorkMeter::ThreadSeconds() - before;
            all += freedSeconds[freed];
        }
        if (freed == first) return;
        const double before = aquacommon::WorkMeter::ThreadSeconds();
        SortFreedMemory();
        const double sorting = aquacommon::WorkMeter::ThreadSeconds() - before;
        for (size_t i = first; i < parts.size() && all > 0; ++i) freedSeconds[i] *= 1 + sorting / all;
    };
    // A module part none of whose pages is chosen prints nothing: its tree
    // is freed unread, first. That is the report's work, on no part's
    // clock: the parts share what the report's ceiling leaves after it
    // (some 0.15 s for a tree of 250,000 details).
    double unread = 0;
    {
        const double before = aquacommon::WorkMeter::ThreadSeconds();
        bool any = false;
        for (size_t i = 1; i < parts.size(); ++i)
            if (parts[i].pageList == 0 && owned[i]) {
                owned[i].reset();
                any = true;
            }
        if (any) SortFreedMemory();
        unread = aquacommon::WorkMeter::ThreadSeconds() - before;
    }
    // Each printed part's tree is first left with only what its pages can
    // print (ChoosePrinted: what it frees, its stylesheet would have read
    // and its pages never shown), then weighed, here, reading it only: the
    // report's ceiling of processor time is shared among the parts by their
    // budgets, each part's step (its tree made ready for its stylesheet and
    // transformed) and walk taking their part's share together. Choosing
    // and weighing read what a load has already read, in about its time,
    // and the part's clock counts them; making a tree ready costs more, and
    // is clocked in the part's step. What failed is rethrown by the part's
    // task.
    std::vector<double> weights(parts.size());
    std::vector<double> weighing(parts.size());
    std::vector<std::exception_ptr> unweighed(parts.size());
    for (size_t i = 0; i < parts.size(); ++i) {
        if ((i > 0 && parts[i].pageList == 0) || !owned[i]) continue;
        const double start = aquacommon::WorkMeter::ThreadSeconds();
        try {
            if (ChoosePrinted(owned[i].get(), parts[i].stylesheet, i == 0, parts[i].pageList)) SortFreedMemory();
            weights[i] = WeighPart(owned[i].get());
        } catch (...) {
            unweighed[i] = std::current_exception();
        }
        weighing[i] = aquacommon::WorkMeter::ThreadSeconds() - start;
    }
    // The report's ceiling of processor time shared among the parts it
    // prints: what each part's step and walk may take together.
    std::vector<double> budgets;
    for (size_t i = 0; i < parts.size(); ++i) {
        if ((i == 0 || parts[i].pageList != 0) && owned[i])
            budgets.push_back(aquacommon::report::kReportWork.Budget(weights[i]));
    }
    const std::vector<double> shares = aquacommon::report::PartsSeconds(budgets, unread);
    std::vector<double> allowances(parts.size());
    std::vector<char> shared(parts.size(), 0);
    for (size_t i = 0, printed = 0; i < parts.size(); ++i)
        if ((i == 0 || parts[i].pageList != 0) && owned[i]) {
            const double alone = aquacommon::report::PartsSeconds({budgets[printed]})[0];
            allowances[i] = shares[printed++];
            shared[i] = allowances[i] < alone * (1 - 1e-6);
        }

    std::vector<std::function<AdoptedPart()>> work(parts.size());
    std::vector<std::future<AdoptedPart>> tasks(parts.size());
    for (size_t i = 0; i < parts.size(); ++i) {
        // A module part none of whose pages is chosen prints nothing (its
        // tree was freed above).
        if (i > 0 && parts[i].pageList == 0) {
            read[i].set_value();
            tasks[i] = RunHere([] { return AdoptedPart{}; });
            continue;
        }
        // The path is made here; a name that is refused fails its own part,
        // so the first failure in start order is still the one reported.
        wxString path;
        std::exception_ptr refused;
        try {
            path = StylesheetPath(m_input.xsltDirectory, parts[i].stylesheet);
        } catch (const std::runtime_error&) {
            refused = std::current_exception();
        }
        // The general part on this thread: once its document is made, the
        // trees read by then are freed before it is transformed.
        std::function<void()> written;
        if (i == 0 && generalHere) written = [&freeTrees] { freeTrees(false); };
        // Each task gets its own copies of the texts: a wxString is not safe
        // to convert from several threads at once.
        work[i] = [tree = owned[i].get(), done = &read[i], report = report.get(), path, refused,
                   unitSystem = wxString(m_input.unitSystem), separator = wxString(m_input.decimalSeparator),
                   pageList = parts[i].pageList, module = parts[i].module, written, leaveOut = missing != nullptr,
                   bytes = weights[i], weighed = weighing[i], unweighed = unweighed[i], allowance = allowances[i],
                   shared = shared[i] != 0] {
            SignalOnce signal(*done);
            const double start = aquacommon::WorkMeter::ThreadSeconds();
            // Faults of the installation or the host fail the report.
            if (refused) std::rethrow_exception(refused);
            if (!tree) throw std::runtime_error("Unable to save project data structure to stream");
            try {
                if (unweighed) std::rethrow_exception(unweighed);
                // The step's clock counts what weighing the tree took, and
                // leaves room for freeing the tree and its document; making
                // the tree ready and transforming it share what is left.
                const double clock = allowance - weighed - aquacommon::report::FreeingSeconds(bytes);
                PreparePart(tree, clock);
                const double seconds = clock - (aquacommon::WorkMeter::ThreadSeconds() - start);
                // Here the result is freed as it is copied: the report built
                // next takes up its memory.
                // Freeing the trees once the document is made is not the
                // part's work (the general part frees all of them).
                double freeing = 0;
                Result result = TransformPart(*tree, path, unitSystem, separator, pageList, PartOperations(bytes),
                                              std::fmax(seconds, 1e-9), aquacommon::report::StepMemoryBytes(bytes),
                                              written != nullptr, [&] {
                                                  const double before = aquacommon::WorkMeter::ThreadSeconds();
                                                  signal.Send();
                                                  if (written) written();
                                                  freeing = aquacommon::WorkMeter::ThreadSeconds() - before;
                                              });
                AdoptedPart part = Adopt(BeginWithPart(std::move(result), module, bytes), report);
                part.seconds = weighed + aquacommon::WorkMeter::ThreadSeconds() - start - freeing;
                return part;
            } catch (const XsltStylesheetError&) {
                throw;
            } catch (const std::exception& failure) {
                // What the part's own data made fail leaves the part out.
                if (!leaveOut) throw;
                signal.Send();
                const char* reason = ReasonOf(failure, shared);
                // It weighs what its data weighed, so that the report shares
                // its ceiling among the parts as their steps were.
                AdoptedPart part =
                    Adopt(BeginWithPart(MissingPartLines(module, reason), module, bytes), report);
                part.missing = true;
                part.reason = reason;
                part.error = failure.what();
                return part;
            }
        };
    }
    // The steps run on kStepThreads threads, each taking the next part in
    // order as its turn comes (StepTurns), so that the trees are freed in
    // order as their documents are made. Where no thread can be started
    // the parts run here and now.
    using aquacommon::report::StepTurns;
    const size_t first = generalHere ? 1 : 0;
    std::vector<std::promise<AdoptedPart>> made(parts.size());
    std::vector<size_t> order;
    for (size_t i = first; i < parts.size(); ++i)
        if (work[i]) {
            tasks[i] = made[i].get_future();
            order.push_back(i);
        }
    StepTurns turns(std::move(order), weights);
    const auto step = [&] {
        for (size_t i = turns.Next(StepTurns::kNone); i != StepTurns::kNone; i = turns.Next(i)) {
            try {
                made[i].set_value(work[i]());
            } catch (...) {
                made[i].set_exception(std::current_exception());
            }
        }
    };
    std::vector<std::future<void>> stepThreads;
    for (size_t t = 0; t < kStepThreads; ++t) stepThreads.push_back(Start(step));
    if (generalHere)
        tasks[0] = RunHere([&] {
            turns.Begin(0);
            struct Ended {
                StepTurns& turns;
                ~Ended() { turns.End(0); }
            } ended{turns};
            return work[0]();
        });
    freeTrees(true);

    // Every task is waited for, in start order; the first failure in that
    // order is the one reported, and the results already made are freed.
    std::vector<AdoptedPart> results;
    results.reserve(tasks.size());
    std::exception_ptr failure;
    for (std::future<AdoptedPart>& task : tasks) {
        try {
            results.push_back(task.get());
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
    }
    if (failure) std::rethrow_exception(failure);

    // The report is the general result: its root's name and attributes,
    // then the children of every result in part order. The results are
    // only passed on: their children are moved, not copied.
    wxXmlNode& general = *results.front().root;
    report->SetName(general.GetName());
    report->SetAttributes(general.GetAttributes());
    general.SetAttributes(nullptr);
    wxXmlNode* last = nullptr;
    for (size_t i = 0; i < results.size(); ++i) {
        AdoptedPart& part = results[i];
        if (part.missing && missing) missing->push_back(MissingPart{parts[i].module, part.reason, part.error});
        // A part made tells its walk what the part may take, and what its
        // step and its tree's freeing took of that.
        if (!part.missing && part.root && part.root->GetChildren())
            TellSeconds(*part.root->GetChildren(), allowances[i], part.seconds + freedSeconds[i], shared[i] != 0);
        wxXmlNode* first = part.root ? part.root->GetChildren() : nullptr;
        if (!first) continue;
        part.root->SetChildren(nullptr);
        if (last)
            last->SetNext(first);
        else
            report->SetChildren(first);
        last = part.last;
    }
    return report;
}

// ---- ReportController -------------------------------------------------------------

ReportController::ReportController(ProjectDataToXmlConverter::Input input, DelvarisReportConfig&& config,
                                   const ITranslationProvider& translationProvider)
    : m_input(std::move(input)), m_report(std::move(config), translationProvider) {}

ReportController::~ReportController() = default;

const wxMemoryOutputStream&
ReportController::CreateReportTranslated(const std::vector<ProjectDataToXmlConverter::ActiveReport>& reports,
                                         const IPOParser& parser, const std::string& language) {
    if (m_used) throw std::runtime_error("The report of this controller was already created");
    m_used = true;
    const ProjectDataToXmlConverter converter(m_input, reports);
    // The general part (the greatest, where a project has many details) in
    // this thread's heap, which the report then takes up again.
    Result tree = converter.GetAsXml(true, &m_missing);
    // Its texts are translated as each element is built, on its part's meter.
    const TranslateXmlNodes translation(parser, language, {{0, "msg", std::string()}, {1, "replacement", "value"}});
    std::vector<DelvarisReport::CutPart> leftOut;
    for (const ProjectDataToXmlConverter::MissingPart& part : m_missing)
        leftOut.push_back({part.module, part.reason, part.error});
    m_report.SetPartsLeftOut(std::move(leftOut));
    const wxMemoryOutputStream& bytes = m_report.CreateReport(std::move(tree), &translation);
    // A document the writer refused whole is a failure, never an empty report.
    if (bytes.GetLength() == 0) throw std::runtime_error("The report document could not be written");
    // The parts cut short by their meters, after those left out, each once.
    for (const DelvarisReport::CutPart& cut : m_report.CutParts()) {
        const bool leftOut = std::any_of(m_missing.begin(), m_missing.end(),
                                         [&](const auto& missing) { return missing.module == cut.module; });
        if (!leftOut) m_missing.push_back({cut.module, cut.reason, cut.detail, true});
    }
    m_made = true;
    return bytes;
}

bool ReportController::IsComplete() const { return m_made && m_missing.empty(); }

const std::vector<ProjectDataToXmlConverter::MissingPart>& ReportController::MissingParts() const { return m_missing; }
