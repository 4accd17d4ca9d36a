#pragma once
// What one load of a project document may cost: a meter of work whose budget
// follows from the document's size, and the catalogue groups the load has
// looked up (each once, however many elements ask for it).
#include <aquaproject/aquaproject_export.h>
#include <aquaproject/detail_data.h>

#include <aquacommon/work_meter.h>

#include <wx/string.h>

#include <cstddef>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

class wxXmlNode;

/// One load of a project tree. A load runs in two passes. The first charges
/// the meter with what the second will cost, before anything of the project
/// changes: every node of the tree (each loop of a load, in ProjectData, its
/// groups and the family trees alike, visits a node a bounded number of
/// times), counted from the document's markup before it is parsed
/// (ChargeDocument) or by walking a tree the caller built (ChargeTree); and
/// what a family root's DoLoad does beyond that (details made from catalogue
/// defaults, and the catalogue look-ups, which it makes through this object).
/// The second pass reads the tree into the project with the groups the first
/// looked up; it runs only when the budget held. A loop of a load that visits
/// a node more than a bounded number of times, or does more for a node than
/// read it (a look-up, details made), charges that in its family root's first
/// pass (ProjectData::DoChargeLoad). GUI thread only; one object per load.
///
/// Beneath the units, the meter's ceiling of processor time holds the whole
/// load whatever the prices (aquacommon::WorkMeter): the charges of the
/// first pass, the parse (which counts each node it builds as done,
/// aquacommon::XmlParseOptions::meter), and the second pass, whose loops
/// count each element they read as done (ElementRead: the details of a
/// list, the children of a container, the liquids and containers of a
/// project root). A load that reaches its ceiling before the second pass is
/// refused like one over its budget; within the second pass it ends there,
/// keeping what was read, as invalid data does.
class AQUAPROJECT_EXPORT ProjectLoad {
public:
    /// The budget of a stored document of n bytes: perByte × n + base units,
    /// at most cap (the figures and why are at the definition).
    static const aquacommon::WorkRate kRate;

    // What the steps of a load cost in units of the meter. A unit is about
    // the work of reading one byte of a document into the tree: some 30 ns
    // and 15 bytes of tree on the machines measured. Each figure below is
    // what its step was measured to cost in such units, rounded up.
    /// Reading one byte of the document (inflating, checking, parsing it).
    static constexpr double kByteUnits = 1;
    /// Reading one element of the tree into the project, its attributes
    /// apart: finding or making the node it fills, and what a detail costs
    /// beyond its fields (24 + 6 × 8 units: the 2.5 µs a detail element
    /// takes to load).
    static constexpr double kElementUnits = 24;
    /// One attribute of an element: looked at, a detail's copied and converted.
    static constexpr double kAttributeUnits = 8;
    /// A node that is no element (text, comment, ...): passed over.
    static constexpr double kNodeUnits = 4;
    /// One distinct element or attribute name of the document, beyond what
    /// the elements and attributes using it cost: the parser keeps each in a
    /// table of its own, the reader of the tree keeps it decoded. A new name
    /// was measured at 0.2 to 0.5 µs in a document of 1,024 of them (the
    /// bound of project documents), 2.2 µs in one of 100,000 (the tables no
    /// longer in the processor's cache): 64 units hold at any size.
    static constexpr double kNameUnits = 64;
    /// One look-up of a catalogue group: a query of the catalogue (0.2 ms
    /// in a catalogue of 5,000 attribute rows, which has no index for it).
    static constexpr double kLookupUnits = 16384;
    /// One row a look-up gives, converted into a detail.
    static constexpr double kRowUnits = 128;
    /// One default of a catalogue group added to an element's details:
    /// made, or found present (some 0.2 to 0.4 µs).
    static constexpr double kDefaultUnits = 16;
    /// One entry ChargeBuilt looks up among those of its collection, and
    /// keeps for the rest of its walk: an element with an id, a detail
    /// whose class or name holds a slash. Measured 0.5 µs an element among
    /// 78,000 of them, 1.3 µs among 1.1 million (a table far beyond the
    /// processor's cache), 0.3 to 1.7 µs a detail among 300,000.
    static constexpr double kEntryUnits = 32;
    /// One default an element does not write itself, and which therefore
    /// stays as a detail of its own: its 850 bytes stay with the project.
    /// At 384 units, a document that spends its whole budget (kRate.perByte
    /// a byte) on such defaults builds no more of them than 18 times its
    /// size, as much as its tree may take (projectio::kTreeBudgetFactor).
    /// Elements as projects write them carry every detail of their group and
    /// pay none of this.
    static constexpr double kDefaultKeptUnits = 384;

    // What the project keeps in memory of what a load reads, in bytes, as
    // the C library's allocator hands out blocks; strings of more than three
    // characters besides (four bytes a character). Counted before the
    // project is touched, against kProjectBudgetFactor times the document.
    /// A detail in its list: the list's entry with its key and the detail.
    static constexpr double kDetailBytes = 624;
    /// A node of a project's tree (an element with an id: a step, filter,
    /// component, liquid, pass, ...): the largest, a filter shared by its
    /// holder, with the entry of its map.
    static constexpr double kGroupBytes = 320;

    /// A load of a document of `documentBytes` bytes, with the budget kRate
    /// gives, and its allowance of processor time counted from now.
    explicit ProjectLoad(std::size_t documentBytes);
    /// A load without a budget: of a tree the caller built and answers for.
    static ProjectLoad Unmetered();

    /// Charges `units`; false, now and at every later charge, once the
    /// budget does not hold them.
    bool Charge(double units) noexcept { return m_meter.Charge(units); }
    /// Whether a charge failed: the document asks more than its budget, or
    /// the load took more processor time than its allowance (OverTime).
    bool Spent() const noexcept { return m_meter.Spent(); }
    /// Whether the load reached its ceiling of processor time.
    bool OverTime() const noexcept { return m_meter.OverTime(); }
    const aquacommon::WorkMeter& Meter() const noexcept { return m_meter; }
    aquacommon::WorkMeter& Meter() noexcept { return m_meter; }

    /// The second pass of this load runs on this thread while the object
    /// lives (ProjectData::Load makes one): ElementRead counts for it.
    class Reading {
    public:
        explicit Reading(ProjectLoad& load) noexcept;
        ~Reading();
        Reading(const Reading&) = delete;
        Reading& operator=(const Reading&) = delete;

    private:
        ProjectLoad* m_outer;
    };
    /// Counts an element read into the project by the second pass of the
    /// load running on this thread as a step done; false, and the loop ends
    /// as at invalid data, once that load is spent. True when no load runs:
    /// the tree is the caller's.
    static bool ElementRead() noexcept;

    /// Charges reading the document `bytes` into a tree and walking it:
    /// each byte, and each node the tree can have, bounded from the markup
    /// without building or walking the tree (every element starts at a '<',
    /// every attribute has its '=', and any other node ends at a '<'). The
    /// tree read from these bytes then needs no ChargeTree. False once the
    /// budget is spent: the document need not be parsed.
    bool ChargeDocument(std::string_view bytes);
    /// Charges walking `element` and everything below it: each element with
    /// its attributes, each other node; nothing when ChargeDocument charged
    /// the tree's document. False once the budget is spent.
    bool ChargeTree(const wxXmlNode* element);
    /// The details the catalogue group makes (DetailList::DefaultsOf), looked
    /// up the first time this load asks for them (charged as a look-up and
    /// its rows) and kept for the rest of the load. Null when the budget does
    /// not hold the look-up. Catalogue exceptions pass.
    const std::vector<DetailData>* Defaults(const wxString& moduleType, const wxString& attributeClass);
    /// Counts the memory the project will keep of `element` and everything
    /// below it: each detail element as a detail with its texts, each other
    /// element with an id as a node of the tree (read or not, at most once,
    /// as a load builds them); a load without a budget counts nothing.
    /// False once the project would take more than its allowance
    /// (BuildsTooMuch). In the same walk, and in every load, it refuses a
    /// tree two of whose entries the load would read as one, before anything
    /// is read: two elements of one collection (the children of one name of
    /// an element with an id, directly or inside a container element of one
    /// name, such as a project's `liquids`) whose ids are written differently
    /// but read as the same number ("0" and "+0"); or two details of one list
    /// whose classes and names differ but join to the same key ("a/b" and
    /// "c", "a" and "b/c"). Read, the second would be merged into the first
    /// without a word. An id written the same twice is the same entry, read
    /// into it again as the tree's loaders define. False, with Merged()
    /// naming both, when found; also when the budget does not hold the
    /// look-ups (kEntryUnits each).
    bool ChargeBuilt(const wxXmlNode* element);
    /// Whether the project a load would make takes more memory than its
    /// document may build.
    bool BuildsTooMuch() const noexcept { return m_built > m_builtBudget; }
    /// The two entries the load refused to read as one, as a message shows
    /// them (`liquid ids "0" and "+0"`); empty when none.
    const wxString& Merged() const noexcept { return m_merged; }
    /// Refuses, for the second pass of the load running on this thread, an
    /// entry that would be merged into one the project held before the load
    /// (a detail of another class and name under the same key): records
    /// `what` as Merged() and returns false. False without a load too.
    static bool RefuseMerged(const wxString& what);
    /// What a tree the load read lacks for the project to be saved again (a
    /// count its save reads to choose what it writes), as a message shows
    /// it; empty when nothing.
    const wxString& Incomplete() const noexcept { return m_incomplete; }
    /// Refuses, for the second pass of the load running on this thread, a
    /// tree that lacks what its save needs: records `what` as Incomplete()
    /// and returns false. False without a load too.
    static bool RefuseIncomplete(const wxString& what);
    /// What Merged() says of two details of the same key.
    static wxString MergedDetails(const wxString& class1, const wxString& name1, const wxString& class2,
                                  const wxString& name2);
    /// Charges adding the group's defaults to the details `element` reads
    /// (its `detail` elements in its `details` children): kDefaultUnits each,
    /// and kDefaultKeptUnits more for each whose key none of them has, which
    /// is counted as a detail the project keeps (judged by BuildsTooMuch
    /// once the load is charged). The group is looked up as Defaults does.
    /// False once the budget is spent.
    bool ChargeDefaults(const wxString& moduleType, const wxString& attributeClass, const wxXmlNode* element);

private:
    // A group as a load adds it: its details, and where each key is among them.
    struct Group {
        std::vector<DetailData> details;
        std::map<wxString, std::size_t> positions;
        // Which details an element writes: those whose mark is the element's.
        std::vector<std::size_t> marks;
        std::size_t mark = 0;
        // What each detail keeps in memory when an element does not write it.
        std::vector<double> bytes;
    };

    ProjectLoad(const aquacommon::WorkRate& rate, std::size_t documentBytes, double builtBudget);
    Group* FindGroup(const wxString& moduleType, const wxString& attributeClass);

    // Counts what the project will keep; false once it is over its allowance.
    bool Keep(double bytes) noexcept;

    aquacommon::WorkMeter m_meter;
    wxString m_merged;
    wxString m_incomplete;
    double m_built = 0;
    double m_builtBudget;
    bool m_documentCharged = false;
    std::map<std::pair<wxString, wxString>, Group> m_groups;
};
