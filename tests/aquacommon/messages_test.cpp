/*
 * Checks the message tables and display orders of ten module catalogues, and the manager that
 * switches their messages on and prints them. Expected texts come straight from a table through
 * small lookup helpers, while actual texts come from a manager made for the same code, so the two
 * paths check each other. A manager takes flags as 32-bit words, where bit b of word w stands for
 * the message at position 32*w + b in ascending id order. It gives back texts in display order,
 * texts with categories in id order, and the flags themselves. Tests make their own managers,
 * because flags stay set between calls. Later tests use a small made-up table to show sorting and
 * filtering, and run the table generator in its check mode.
 */
#include <aquacommon/messages/message_catalogues.h>
#include <aquacommon/messages/module_messages.h>
#include <testsupport/paths.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

using messages::CreateMessageManager;
using messages::IMessageManager;
using messages::MessageEntry;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using Words = std::vector<std::uint32_t>;

namespace {

// Sets every bit of a word. Reading the flags back then shows where a table ends, because bits
// without a message come back as 0.
constexpr std::uint32_t kAll = 0xFFFFFFFFu;

// Ties a module code to the two functions that give its raw data, so a test can compute what a
// manager should print without asking a manager.
struct Catalogue {
    std::string code;
    const std::vector<MessageEntry>& (*table)();
    // The ids in printing order. The list may repeat an id (VEC has 6 and 7 twice) or leave some
    // out (ROCC lacks 19 to 30), so its length need not match the table's.
    const std::vector<int>& (*order)();
};

// The list is built on the first call and lives until the program ends, so references to its
// elements, such as those CatalogueOf returns, stay valid.
const std::vector<Catalogue>& Catalogues() {
    static const std::vector<Catalogue> all{
        {"BD", messages::BDMessageTable, messages::BDDisplayOrder},
        {"CA", messages::CAMessageTable, messages::CADisplayOrder},
        {"CP", messages::CPMessageTable, messages::CPDisplayOrder},
        {"FOODC", messages::FOODCMessageTable, messages::FOODCDisplayOrder},
        {"MB", messages::MBMessageTable, messages::MBDisplayOrder},
        {"ROCC", messages::ROCCMessageTable, messages::ROCCDisplayOrder},
        {"SD", messages::SDMessageTable, messages::SDDisplayOrder},
        {"UF", messages::UFMessageTable, messages::UFDisplayOrder},
        {"VEC", messages::VECMessageTable, messages::VECDisplayOrder},
        {"VE", messages::VEMessageTable, messages::VEDisplayOrder},
    };
    return all;
}

// Linear search by exact code. An unknown code throws, since a returned reference has no null to
// signal it; googletest by default reports the exception as a failure of the running test.
const Catalogue& CatalogueOf(const std::string& code) {
    for (const Catalogue& c : Catalogues())
        if (c.code == code) return c;
    throw std::logic_error("no catalogue " + code);
}

// Returns the text of the first entry with this id, read from the table and not from a manager. An
// unknown id marks the test as failed and yields an empty string, so the caller runs on and can
// report further mismatches.
std::string TextOf(const std::string& code, int id) {
    for (const MessageEntry& e : CatalogueOf(code).table())
        if (e.id == id) return e.text;
    // ADD_FAILURE is used because googletest's fatal assertions return without a value and so
    // compile only in functions returning void.
    ADD_FAILURE() << code << " has no message " << id;
    return {};
}

// Keeps the order and any repeats of the ids, so the result can be compared directly with what a
// manager prints.
std::vector<std::string> TextsOf(const std::string& code, const std::vector<int>& ids) {
    std::vector<std::string> texts;
    for (int id : ids) texts.push_back(TextOf(code, id));
    return texts;
}

// Both ends are included: Range(0, 2) gives 0, 1, 2. A last below first gives an empty list.
std::vector<int> Range(int first, int last) {
    std::vector<int> ids;
    for (int i = first; i <= last; ++i) ids.push_back(i);
    return ids;
}

// A missing manager is recorded as a failure but still handed back as null; ADD_FAILURE does not
// end the test.
std::unique_ptr<IMessageManager> Make(const std::string& code) {
    auto manager = CreateMessageManager(code);
    if (!manager) ADD_FAILURE() << "no manager for " << code;
    return manager;
}

} // namespace

// The shipped tables themselves: sizes, display orders and the invariants the managers rely on.
TEST(MessageCatalogues, TablesHoldTheirEntriesAndDisplayOrders) {
    struct Case {
        std::string code;
        std::size_t entries;
        // Compared element by element, so a repeated id must be repeated here too.
        std::vector<int> order;
    };
    // The order can be shorter or longer than the table: ROCC has 39 entries and prints 27 ids,
    // while VEC has 37 entries and lists 38 ids, 36 of them different.
    const std::vector<Case> cases{
        {"BD", 3, Range(0, 2)},
        {"CA", 57, Range(0, 56)},
        {"CP", 24, {0, 1, 2, 3, 17, 18, 4, 5, 20, 19, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 21, 22, 23}},
        {"FOODC", 28, {0,  1,  2,  13, 3,  14, 4,  5,  6,  7,  8,  9,  10, 27,
                       11, 12, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26}},
        {"MB", 22, {0, 1, 2, 3, 17, 18, 4, 5, 20, 19, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 21}},
        {"ROCC", 39, {1, 10, 0, 2,  3,  38, 39, 40, 4,  15, 16, 17, 5, 6,
                      7, 8,  9, 11, 12, 13, 32, 33, 34, 35, 36, 37, 41}},
        {"SD", 22, {0, 1, 2, 3, 17, 18, 4, 5, 20, 6, 7, 8, 9, 10, 11, 12, 13, 14, 19, 15, 16, 21}},
        {"UF", 10, {9, 4, 5, 6, 7, 8, 0, 1, 2, 3}},
        {"VEC", 37, {0,  21, 2,  3,  17, 18, 4,  5, 31, 32, 33, 34, 35, 24, 6,  7,  8,  9,  10,
                     11, 12, 13, 19, 20, 22, 23, 6, 7,  14, 28, 29, 15, 16, 36, 25, 26, 27, 30}},
        {"VE", 24, {0, 20, 1, 2, 3, 17, 18, 4, 5, 19, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 21, 22, 23}},
    };
    // Ties this list to Catalogues(): a module added to only one of the two fails here. A case
    // whose code is unknown there makes CatalogueOf throw.
    ASSERT_EQ(cases.size(), Catalogues().size());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const Catalogue& catalogue = CatalogueOf(c.code);
        const auto& table = catalogue.table();
        EXPECT_EQ(table.size(), c.entries);
        EXPECT_EQ(catalogue.order(), c.order);

        std::set<int> ids;
        for (const MessageEntry& e : table) {
            // Ids must be unique because a flag's position comes from the ascending order of ids
            // and TextOf stops at the first match.
            EXPECT_TRUE(ids.insert(e.id).second) << "duplicate id " << e.id;
            EXPECT_EQ(e.category, 1) << e.id;
            // A manager keeps the active state of the entries it is given, so an entry shipped as
            // active would be printed before any flag was set.
            EXPECT_FALSE(e.active) << e.id;
            EXPECT_FALSE(e.text.empty()) << e.id;
        }
        // A manager silently skips a listed id that has no message, so a mistyped id in a display
        // order would go unnoticed without this check.
        for (int id : c.order) EXPECT_TRUE(ids.contains(id)) << "display order names missing id " << id;
    }
    // ROCC leaves out three ids; everywhere else they run from 0 without gaps.
    std::set<int> rocc;
    // With the three gaps and 41 as the highest id, 0 to 41 gives 42 - 3 = 39 ids, the entry count
    // expected above. Because of the gaps, a ROCC flag position equals its id only up to 13.
    for (const MessageEntry& e : messages::ROCCMessageTable()) rocc.insert(e.id);
    EXPECT_FALSE(rocc.contains(14));
    EXPECT_FALSE(rocc.contains(18));
    EXPECT_FALSE(rocc.contains(31));
    EXPECT_EQ(*rocc.rbegin(), 41);
}

// Every flag on: each catalogue prints its display order, each distinct text once at its first place.
TEST(MessageCatalogues, AllFlagsPrintTheDisplayOrderOnce) {
    struct Case {
        std::string code;
        // Texts left after repeats are dropped, counted by hand. It guards against the computed
        // list below being wrong in the same way as the manager.
        std::size_t printed;
        // One word per 32 entries or part of them. CA has 57 entries, so its second word holds 57
        // - 32 = 25 bits: 0x01FFFFFF.
        Words flags;
    };
    const std::vector<Case> cases{
        {"BD", 3, {0x7u}},           {"CA", 56, {kAll, 0x01FFFFFFu}}, // ids 34 and 40 share one text
        {"CP", 24, {0x00FFFFFFu}},   {"FOODC", 28, {0x0FFFFFFFu}},    {"MB", 22, {0x003FFFFFu}},
        {"ROCC", 27, {kAll, 0x7Fu}}, {"SD", 21, {0x003FFFFFu}},  // ids 4 and 5 share one text
        {"UF", 10, {0x3FFu}},        {"VEC", 36, {kAll, 0x1Fu}}, // id 1 is not displayed, 6 and 7 are listed twice
        {"VE", 24, {0x00FFFFFFu}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        auto manager = Make(c.code);
        ASSERT_TRUE(manager);
        manager->SetActive({kAll, kAll});

        std::vector<std::string> expected;
        // Rebuilds the expected print from the raw data: walk the display order and keep a text
        // only if it is not there yet. The comparison is by text and not by id, so CA's ids 34 and
        // 40 give one line.
        for (int id : CatalogueOf(c.code).order()) {
            std::string text = TextOf(c.code, id);
            if (std::find(expected.begin(), expected.end(), text) == expected.end()) expected.push_back(text);
        }
        const auto texts = manager->GetAllActiveTexts();
        EXPECT_EQ(texts.size(), c.printed);
        EXPECT_EQ(texts, expected);
        EXPECT_EQ(manager->ActiveTexts(), texts);
        // All shipped entries have category 1, so filtering by 1 changes nothing and filtering by
        // 2 leaves nothing.
        EXPECT_EQ(manager->GetActiveTexts(1), texts);
        EXPECT_THAT(manager->GetActiveTexts(2), IsEmpty());
        // Surplus bits beyond the last message are ignored.
        EXPECT_EQ(manager->GetActiveFlags(), c.flags);
        // This list drops nothing: CA gives all 57 entries here but prints 56.
        EXPECT_EQ(manager->GetActiveTextsWithCategory().size(), CatalogueOf(c.code).table().size());
    }
}

// Which messages a flag word switches on, what is printed (as ids, in order) and the flags read back.
TEST(MessageCatalogues, FlagWordsSelectMessagesInDisplayOrder) {
    struct Case {
        std::string name;
        std::string code;
        Words words;
        // Written as ids and turned into texts for the comparison. Of two ids that share a text,
        // only the first in display order is listed.
        std::vector<int> printed;
        // The words after bits without a message are cleared. Their number depends on the table
        // and not on the words given: VE gets none and still reads back {0}.
        Words flags;
    };
    // For ROCC, positions from 14 on run ahead of the ids. Bit 14 (16384) is id 15; bits 17 to 28
    // (0x1FFE0000) are ids 19 to 30; bit 6 of word two (64) is position 32 + 6 = 38, id 41.
    const std::vector<Case> cases{
        {"BD ids 0 and 2", "BD", {5, 0}, {0, 2}, {5}},
        {"BD every message", "BD", {7}, {0, 1, 2}, {7}},
        {"CA ids 34 and 40 share a text, printed at 34", "CA", {0, (1u << 2) | (1u << 8)}, {34}, {0, 0x104u}},
        {"CA barium id 12 between 11 and 13", "CA", {(1u << 11) | (1u << 12) | (1u << 13)}, {11, 12, 13}, {0x3800u, 0}},
        {"CA bits 25 to 31 of word two ignored", "CA", {0, 0xFE000000u}, {}, {0, 0}},
        {"CA last message is bit 24 of word two", "CA", {0, 1u << 24}, {56}, {0, 0x01000000u}},
        {"CP bits 24 to 31 and word two ignored", "CP", {0xFF000000u, kAll}, {}, {0}},
        {"CP 20 before 19", "CP", {(1u << 19) | (1u << 20) | (1u << 5)}, {5, 20, 19}, {0x180020u}},
        {"FOODC bits 28 to 31 ignored", "FOODC", {0xF0000000u, kAll}, {}, {0}},
        {"FOODC 27 between 10 and 11", "FOODC", {(1u << 10) | (1u << 11) | (1u << 27)}, {10, 27, 11}, {0x08000C00u}},
        {"MB 20 and 19 after 5", "MB", {(1u << 5) | (1u << 19) | (1u << 20)}, {5, 20, 19}, {0x180020u}},
        {"ROCC bit 14 is id 15", "ROCC", {16384, 0}, {15}, {16384, 0}},
        {"ROCC position 38 is id 41", "ROCC", {0, 64}, {41}, {0, 64}},
        {"ROCC ids 19 to 30 are on but never printed", "ROCC", {0x1FFE0000u, 0}, {}, {0x1FFE0000u, 0}},
        {"ROCC position 13 is id 13", "ROCC", {1u << 13}, {13}, {1u << 13, 0}},
        {"SD ids 4 and 5 share a text, printed at 4", "SD", {(1u << 4) | (1u << 5)}, {4}, {0x30u}},
        {"SD only id 5", "SD", {1u << 5}, {5}, {0x20u}},
        {"UF id 9 first", "UF", {(1u << 9) | (1u << 0)}, {9, 0}, {0x201u}},
        {"VEC id 1 is on but never printed", "VEC", {1u << 1}, {}, {2, 0}},
        {"VEC bit 4 of word two is id 36", "VEC", {0, 16}, {36}, {0, 16}},
        {"VEC 6 and 7 once, after 24",
         "VEC",
         {(1u << 6) | (1u << 7) | (1u << 23) | (1u << 24)},
         {24, 6, 7, 23},
         {0x018000C0u, 0}},
        {"VE 20 second", "VE", {(1u << 0) | (1u << 1) | (1u << 20)}, {0, 20, 1}, {0x100003u}},
        {"VE last three", "VE", {(1u << 21) | (1u << 22) | (1u << 23) | (1u << 16)}, {16, 21, 22, 23}, {0x00E10000u}},
        {"no words", "VE", {}, {}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new manager for each case, since flags set by one case would stay on wherever the next
        // gives fewer words.
        auto manager = Make(c.code);
        ASSERT_TRUE(manager);
        manager->SetActive(c.words);
        EXPECT_EQ(manager->GetAllActiveTexts(), TextsOf(c.code, c.printed));
        EXPECT_EQ(manager->GetActiveFlags(), c.flags);
    }
}

TEST(MessageCatalogues, SpecialPrintedOrders) {
    auto ve = Make("VE");
    ve->SetActive({kAll});
    const auto veTexts = ve->GetAllActiveTexts();
    // Stops the test before the index and the end() - 3 below could reach outside a shorter list.
    ASSERT_EQ(veTexts.size(), 24u);
    EXPECT_EQ(veTexts[1], TextOf("VE", 20));
    EXPECT_THAT(std::vector<std::string>(veTexts.end() - 3, veTexts.end()),
                ElementsAreArray(TextsOf("VE", {21, 22, 23})));

    auto cp = Make("CP");
    cp->SetActive({kAll});
    // Index 4 is id 17, since CP's order starts 0, 1, 2, 3, 17.
    EXPECT_EQ(cp->GetAllActiveTexts().at(4), "Water analysis: No silica load specified.");

    // UF prints id 9 first and id 3 last, so both ends of the list differ from id order.
    auto uf = Make("UF");
    uf->SetActive({kAll});
    const auto ufTexts = uf->GetAllActiveTexts();
    EXPECT_EQ(ufTexts.front(), "Water analysis: Turbidity above the recommended limit of 100 NTU");
    EXPECT_EQ(ufTexts.back(), "Design: Hypochlorite maintenance cleaning frequency differs from design guidelines.");

    auto rocc = Make("ROCC");
    rocc->SetActive({kAll, kAll});
    const auto roccTexts = rocc->GetAllActiveTexts();
    ASSERT_GE(roccTexts.size(), 2u);
    EXPECT_EQ(roccTexts[0], TextOf("ROCC", 1));
    EXPECT_EQ(roccTexts[1], TextOf("ROCC", 10));

    auto foodc = Make("FOODC");
    // Bits 10, 11 and 27 print as 10, 27, 11: the pressure drop text, then the two bed height
    // texts side by side.
    foodc->SetActive({(1u << 10) | (1u << 11) | (1u << 27)});
    EXPECT_THAT(foodc->GetAllActiveTexts(), ElementsAre("Filter: Pressure drop is above recommended limit.",
                                                        "Filter: Resin bed height is below recommended limit.",
                                                        "Filter: Resin bed height is above recommended limit."));
}

// Only the exact code selects a catalogue; each code selects its own.
TEST(MessageCatalogues, ModuleCodeMustMatchExactly) {
    struct Case {
        std::string code;
        std::size_t entries; // 0: no manager
    };
    // Near misses cover lower case, blanks on either side, longer and shorter codes and an empty
    // one. The last case passes its length of 4 explicitly; without it the string would end at the
    // NUL and become the valid code "VE".
    const std::vector<Case> cases{
        {"VE", 24}, {"VEC", 37},   {"MB", 22},  {"CP", 24}, {"SD", 22}, {"ROCC", 39},
        {"UF", 10}, {"FOODC", 28}, {"BD", 3},   {"CA", 57}, {"ve", 0},  {"vec", 0},
        {"Ve", 0},  {"uf", 0},     {"rocc", 0}, {"VE ", 0}, {" VE", 0}, {"VECC", 0},
        {"VEX", 0}, {"ROC", 0},    {"FOOD", 0}, {"CAX", 0}, {"", 0},    {std::string("VE\0C", 4), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.code + "\"");
        auto manager = CreateMessageManager(c.code);
        if (c.entries == 0) {
            EXPECT_EQ(manager, nullptr);
            continue;
        }
        ASSERT_NE(manager, nullptr);
        manager->SetActive({kAll, kAll});
        const auto pairs = manager->GetActiveTextsWithCategory();
        // Fatal, so that the loop below can't index the table beyond its end.
        ASSERT_EQ(pairs.size(), c.entries);
        // All texts in id order identify the catalogue ("VE" and "VEC" share their first ones).
        const auto& table = CatalogueOf(c.code).table();
        // Comparing index by index works only if the shipped table itself is stored in ascending
        // id order, the order in which the manager lists its pairs.
        for (std::size_t i = 0; i < pairs.size(); ++i) EXPECT_EQ(pairs[i].first, table[i].text) << i;
    }
    // Shows that the two similar catalogues can be told apart by their texts; otherwise the loop
    // above would not notice one being returned for the other.
    EXPECT_NE(TextOf("VEC", 19), TextOf("VE", 19));
}

// Texts with characters that a table does not show plainly, byte for byte.
TEST(MessageCatalogues, TextsAreByteExact) {
    struct Case {
        std::string code;
        int id;
        std::string text;
    };
    // Some literals are split after a hex escape because the escape takes in every hex digit that
    // follows: written together, \xB0 and the C of "C." would be read as one escape. Before "/h"
    // no split is needed, as the slash is no hex digit.
    const std::vector<Case> cases{
        {"UF", 5,
         "Water analysis: Temperature above the recommended limit of 45 \xC2\xB0"
         "C."},
        {"UF", 4, "Water analysis: Source flow above the recommended limit of 10000 m\xC2\xB3/h."},
        {"UF", 9, "Water analysis: Turbidity above the recommended limit of 100 NTU"},
        {"CA", 50,
         "Plant design: Recommended specicific flow rate standard range is 10\xE2\x80\x93"
         "18\xC2\xA0"
         "BV/h. Lower rates (<5\xC2\xA0"
         "BV/h) may lead to backmixing. "},
        {"CA", 11, "Feed analysis: Barium (Ba) standard range is  0.05-0.5 ppm."},
        {"CA", 0, "Feed analysis: TSS value should be between $(tss.range,min) and $(tss.range,max)."},
        {"CA", 20,
         "Feed analysis: To avoid permanent damage to the resin, do not exceed 100 ppb of free chlorine; "
         "minimal levels are recommended - this applies to HCl as well.."},
        {"ROCC", 24,
         "Design: CC sequence time not within recommended range ($(range.time.cc.min) .. "
         "$(range.time.cc.max)).  This may be acceptable in some cases. Increase volume."},
        {"ROCC", 40,
         "Water analysis: Please ensure that the concentration of Fe(3+) and Fe(2+) is < 0,05 mg/l. "
         "If the dissoved oxygen is > 0, 05 mg / l and pH < 6 a concentration up to 4 mg / l for "
         "Fe(2 + ) is possible."},
        {"CP", 20,
         "Dimensioning: The ratio of cation / anion resin volume is not within the recommended range "
         "(1 : $(ratio.min) .. $(ratio.max)). This might result in kinetic problems."},
        {"FOODC", 4, "Filter: The freeboard height $(h.fb.limit,unit) is above the recommended limit."},
        {"VEC", 7, "Dimensioning: The maximum permitted bed depth of $(sh.limit,max) is exceeded in a filter."},
        {"MB", 7, "Dimensioning: The maximum permitted bed depth of $(sh.max.limit) is exceeded in a filter."},
        {"BD", 1, "Plant design: Resin/Adsorber has been edited"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code + " " + std::to_string(c.id));
        EXPECT_EQ(TextOf(c.code, c.id), c.text);
    }

    const std::string uf5 = TextOf("UF", 5);
    // Without this, substr would be given a start that wraps round to a huge number and would
    // throw.
    ASSERT_GE(uf5.size(), 4u);
    // The last four bytes written purely as escapes: the two UTF-8 bytes of the degree sign, then
    // C (0x43) and a full stop (0x2E). It checks the split literal above in a second way.
    EXPECT_EQ(uf5.substr(uf5.size() - 4), std::string("\xC2\xB0\x43\x2E"));
    EXPECT_EQ(TextOf("CA", 34), "Resin and regenerants: Recommended standard value is 4-5% of KOH.");
    EXPECT_EQ(TextOf("CA", 34), TextOf("CA", 40));
    EXPECT_EQ(TextOf("SD", 4), TextOf("SD", 5));

    // The composed ROCC text keeps its fixed frame around the contact details.
    const std::string rocc30 = TextOf("ROCC", 30);
    EXPECT_TRUE(rocc30.starts_with("The designer is strongly encouraged to contact Corvant ("));
    EXPECT_TRUE(rocc30.ends_with(") for design review and validation."));
    EXPECT_NE(rocc30.find(") and/ or "), std::string::npos);
}

// Flags kept beyond the given words, the read-back round trip and independence of managers.
TEST(MessageCatalogues, FlagsPersistBeyondTheGivenWordsAndRoundTrip) {
    auto ca = Make("CA");
    // Everything is switched on first, so that a second word left alone can be told from one that
    // was cleared.
    ca->SetActive({kAll, kAll});
    ca->SetActive({0x5u}); // one word: ids 0 to 31 change, 32 to 56 stay on
    EXPECT_EQ(ca->GetActiveFlags(), (Words{0x5u, 0x01FFFFFFu}));
    // An empty list covers no word, so it changes nothing; it does not switch everything off.
    ca->SetActive({});
    EXPECT_EQ(ca->GetActiveFlags(), (Words{0x5u, 0x01FFFFFFu}));

    for (const Catalogue& c : Catalogues()) {
        SCOPED_TRACE(c.code);
        auto first = Make(c.code);
        auto second = Make(c.code);
        // Mixed patterns leave some messages on and some off. For BD only the lowest three bits
        // count: 0xA5A5A5A5 gives 5, ids 0 and 2, and the two words given read back as one.
        first->SetActive({0xA5A5A5A5u, 0x5A5A5A5Au});
        const Words flags = first->GetActiveFlags();
        const auto texts = first->GetAllActiveTexts();
        const auto pairs = first->GetActiveTextsWithCategory();

        // The words read back are enough to bring a second manager to the same state, although
        // surplus bits and words are already gone from them.
        second->SetActive(flags);
        EXPECT_EQ(second->GetActiveFlags(), flags);
        EXPECT_EQ(second->GetAllActiveTexts(), texts);
        EXPECT_EQ(second->GetActiveTextsWithCategory(), pairs);
        // Setting a manager to its own flags must change nothing.
        first->SetActive(first->GetActiveFlags());
        EXPECT_EQ(first->GetActiveFlags(), flags);

        // A fresh manager starts all off: neither earlier managers nor the static table changed.
        auto fresh = Make(c.code);
        EXPECT_THAT(fresh->GetAllActiveTexts(), IsEmpty());
        EXPECT_THAT(fresh->GetActiveTextsWithCategory(), IsEmpty());
        for (std::uint32_t w : fresh->GetActiveFlags()) EXPECT_EQ(w, 0u);
        // The static tables are shared by all managers, so a flag set through one must never reach
        // them.
        for (const MessageEntry& e : c.table()) EXPECT_FALSE(e.active) << e.id;
    }
}

// The id-ordered list keeps duplicates and messages outside the display order.
TEST(MessageCatalogues, TextsWithCategoryFollowIdOrder) {
    auto vec = Make("VEC");
    vec->SetActive({(1u << 0) | (1u << 1) | (1u << 21)});
    EXPECT_THAT(
        vec->GetActiveTextsWithCategory(),
        ElementsAre(std::pair(TextOf("VEC", 0), 1), std::pair(TextOf("VEC", 1), 1), std::pair(TextOf("VEC", 21), 1)));
    // Id 1 is on, as the list above shows, but missing from VEC's display order, so only 0 and 21
    // are printed.
    EXPECT_EQ(vec->GetAllActiveTexts(), TextsOf("VEC", {0, 21}));

    auto sd = Make("SD");
    sd->SetActive({(1u << 4) | (1u << 5)});
    EXPECT_THAT(sd->GetActiveTextsWithCategory(),
                ElementsAre(std::pair(TextOf("SD", 4), 1), std::pair(TextOf("SD", 5), 1)));
    EXPECT_EQ(sd->GetAllActiveTexts().size(), 1u);
}

namespace {

// Enums without enumerators are enough as template arguments: a fixed underlying type lets them
// hold any 32-bit value.
enum class ProbeMessages : std::int32_t {};
enum class ProbeGroups : std::int32_t {};
using ProbeManager = messages::MessageManager<ProbeMessages, ProbeGroups>;

// Out of id order, with gaps and two categories, to show the manager's own sorting and filtering.
std::vector<MessageEntry> ProbeTable() {
    // Ascending ids give the positions 3 = 0, 7 = 1, 20 = 2 and 40 = 3, unlike the order written
    // here.
    return {
        {40, "forty", 2, false},
        {7, "seven", 1, false},
        {20, "twenty", 1, false},
        {3, "three", 2, false},
    };
}

} // namespace

TEST(MessageManager, PositionsFollowAscendingIdsOfItsOwnSortedCopy) {
    // Checked at compile time: a manager can be neither copied nor moved, so it stays where it was
    // built or is passed on through a unique_ptr.
    static_assert(!std::is_copy_constructible_v<ProbeManager>);
    static_assert(!std::is_move_constructible_v<ProbeManager>);

    // Display order names an id without a message (99): it is left out, never followed.
    ProbeManager manager(ProbeTable(), {40, 99, 3, 20, 7, 3});
    manager.SetActive({0b1011u}); // positions 0, 1, 3: ids 3, 7, 40
    // The walk along the display order: 40 is on, 99 has no message, 3 is on, 20 is off, 7 is on,
    // and the second 3 repeats a text already printed.
    EXPECT_THAT(manager.GetAllActiveTexts(), ElementsAre("forty", "three", "seven"));
    // Filtering by category keeps the display order; it does not fall back to id order.
    EXPECT_THAT(manager.GetActiveTexts(2), ElementsAre("forty", "three"));
    EXPECT_THAT(manager.GetActiveTexts(1), ElementsAre("seven"));
    EXPECT_THAT(manager.GetActiveTexts(5), IsEmpty());
    // Here the ids decide, 3, 7, 40, and each text carries its own category.
    EXPECT_THAT(manager.GetActiveTextsWithCategory(),
                ElementsAre(std::pair(std::string("three"), 2), std::pair(std::string("seven"), 1),
                            std::pair(std::string("forty"), 2)));
    EXPECT_THAT(manager.GetActiveFlags(), ElementsAre(0b1011u));

    // With no entries there is no flag word at all, not one word of 0, and the listed ids 1 and 2
    // are passed over.
    ProbeManager empty({}, {1, 2});
    empty.SetActive({kAll, kAll});
    EXPECT_THAT(empty.GetActiveFlags(), IsEmpty());
    EXPECT_THAT(empty.GetAllActiveTexts(), IsEmpty());

    // Entries handed in already active keep that state until a word covers them.
    std::vector<MessageEntry> preset = ProbeTable();
    preset[0].active = true; // id 40, position 3
    ProbeManager fromPreset(std::move(preset), {3, 7, 20, 40});
    // No flags were set: "forty" is on only through its entry, even though sorting moved that
    // entry from index 0 to position 3.
    EXPECT_THAT(fromPreset.GetAllActiveTexts(), ElementsAre("forty"));
    // The list is spelled out as a vector because make_unique can't deduce a type from bare
    // braces. Bit 1 is id 7, the only id displayed.
    std::unique_ptr<IMessageManager> owned = std::make_unique<ProbeManager>(ProbeTable(), std::vector<int>{7});
    owned->SetActive({0x2u});
    EXPECT_THAT(owned->GetAllActiveTexts(), ElementsAre("seven"));
}

// The checked-in tables are generated from tools/messages/message_catalogues.json: an edit of one
// without regenerating the other fails here.
TEST(MessageCatalogues, GeneratedTablesMatchTheirData) {
    const std::filesystem::path python = "/usr/bin/python3";
    // The check needs an interpreter at this exact path; without one the test ends here as
    // skipped, not failed.
    if (!std::filesystem::exists(python)) GTEST_SKIP() << "no " << python;
    const auto script = testsupport::SourceDir() / "tools" / "messages" / "generate_message_tables.py";
    // Starts as a failure value, so a status that was never written can't pass for success.
    int status = -1;
    // The quotes keep a script path with blanks together as one argument, and 2>&1 adds the
    // script's error output to the text shown on failure.
    const std::string output =
        testsupport::RunCommand(python.string() + " '" + script.string() + "' --check 2>&1", &status);
    EXPECT_EQ(status, 0) << output;
}
