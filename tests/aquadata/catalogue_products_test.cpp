// Product selection, cross reference and product comparison.
#include "catalogue_fixture.h"

#include <aquadata/masterdatabase.h>

#include <gmock/gmock.h>

#include <algorithm>

using cattest::CatalogueTest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

namespace {

// Tree: 1 All [1,18]; 2 Water [2,13]; 6 Softening [3,4]; 7 Demin [5,12];
// 8 Condensate [6,7]; 10 Polishing [8,11]; 11 Condensate [9,10]; 3 Food [14,17];
// 9 Sugar [15,16]. Uses: 101 at 6, 8; 102 at 8, 11; 103 at 9, 10; 104 nowhere.

std::vector<std::string> Ids(const std::vector<DBObjects::ProductInfo>& products) {
    // Ids are sorted as texts so that the order of the query does not matter. Duplicates are kept,
    // so a product returned twice fails the comparison.
    std::vector<std::string> ids;
    for (const auto& p : products) ids.push_back(p.prodid);
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Keeps the nodes in the order given, unlike Ids, because the depth-first order is itself part of
// what the callers check.
std::vector<std::pair<int, int>> Counts(const std::vector<DBObjects::ProdScoutAppNode>& nodes) {
    std::vector<std::pair<int, int>> counts;
    for (const auto& n : nodes) counts.emplace_back(n.nodeid, n.pcount);
    return counts;
}

// Fills only the id and leaves the other three members empty, so the node counts made from such a
// product can rest on its id alone.
DBObjects::ProductInfo Product(const std::string& id) { return DBObjects::ProductInfo{id, {}, {}, {}}; }

} // namespace

TEST_F(CatalogueTest, ApplicationNodesInDepthFirstOrderWithProductCounts) {
    using P = std::pair<int, int>;
    const auto nodes = MasterDatabase::ProdScout_GetAppNodes();
    // Each node counts the different products used anywhere in its subtree, itself included. Demin
    // [5,12] covers nodes 8, 10 and 11, where 101, 102 and 103 are used, which makes 3; 102 is
    // used at both 8 and 11 but counts once. 104 has no use and is missing even from the root's
    // count.
    EXPECT_THAT(Counts(nodes),
                ElementsAre(P{1, 3}, P{2, 3}, P{6, 1}, P{7, 3}, P{8, 2}, P{10, 2}, P{11, 1}, P{3, 1}, P{9, 1}));
    // Position 3 follows from the order by lvisit: 1, 2, 3, 5. The visit numbers also give the
    // size of the subtree: (12 - 5 + 1) / 2 = 4 nodes, namely 7, 8, 10 and 11. Level 2 below All
    // and Water means that the root has level 0.
    const auto& demin = nodes[3];
    EXPECT_EQ(demin.parentid, 2);
    EXPECT_EQ(demin.nodelevel, 2);
    EXPECT_EQ(demin.lvisit, 5);
    EXPECT_EQ(demin.rvisit, 12);
    EXPECT_EQ(demin.application, "Demin");

    // A product list narrows the counts but not the nodes: those without a listed product stay in
    // the answer with 0.
    EXPECT_THAT(Counts(MasterDatabase::ProdScout_GetAppNodes({Product("102")})),
                ElementsAre(P{1, 1}, P{2, 1}, P{6, 0}, P{7, 1}, P{8, 1}, P{10, 1}, P{11, 1}, P{3, 0}, P{9, 0}));
    EXPECT_THAT(Counts(MasterDatabase::ProdScout_GetAppNodes({Product("101"), Product("103")})),
                ElementsAre(P{1, 2}, P{2, 2}, P{6, 1}, P{7, 2}, P{8, 1}, P{10, 1}, P{11, 0}, P{3, 1}, P{9, 1}));
    const auto unused = MasterDatabase::ProdScout_GetAppNodes({Product("104")});
    ASSERT_EQ(unused.size(), 9u);
    for (const auto& n : unused) EXPECT_EQ(n.pcount, 0) << n.nodeid;
    // Three inputs that are easy to mix up: no argument counts every used product, a list of
    // unused products gives all nine nodes with 0, and an empty list gives no nodes at all.
    EXPECT_THAT(MasterDatabase::ProdScout_GetAppNodes(std::vector<DBObjects::ProductInfo>{}), IsEmpty());
}

TEST_F(CatalogueTest, SingleProducts) {
    EXPECT_EQ(MasterDatabase::ProdScout_GetProductId("Resin Two"), 102);
    // The id comes back as a number here, although prodid is a text elsewhere; 0 stands for an
    // unknown name.
    EXPECT_EQ(MasterDatabase::ProdScout_GetProductId("No Resin"), 0);

    const auto one = MasterDatabase::ProdScout_GetProductInfo("101");
    EXPECT_EQ(one.prodname, "Resin One");
    EXPECT_EQ(one.prodtype, "SAC");
    EXPECT_THAT(one.applications, UnorderedElementsAre("Softening", "Condensate"));
    EXPECT_THAT(MasterDatabase::ProdScout_GetProductInfo("104").applications, IsEmpty());
    const auto none = MasterDatabase::ProdScout_GetProductInfo("999");
    // The joined text is empty only if all three fields are.
    EXPECT_EQ(none.prodid + none.prodname + none.prodtype, "");
    EXPECT_THAT(none.applications, IsEmpty());

    std::vector<std::string> names;
    for (const auto& p : MasterDatabase::ProdScout_GetProductInfos()) names.push_back(p.prodname);
    // The list is ordered by product name, which puts "Resin Three" before "Resin Two" and makes
    // index 2 below Resin Two.
    EXPECT_THAT(names, ElementsAre("Resin One", "Resin Three", "Resin Two", "Unused Resin"));
    // Product 102 is used at nodes 8 and 11, which share a name. There is one entry for each use,
    // so the name appears twice and must not be folded.
    EXPECT_THAT(MasterDatabase::ProdScout_GetProductInfos().at(2).applications,
                UnorderedElementsAre("Condensate", "Condensate"));
}

TEST_F(CatalogueTest, ProductsByLeavesAndSubtrees) {
    struct LeafCase {
        const char* name;
        std::vector<int> leaves;
        std::vector<std::string> expected;
    };
    // A product has to be used at every leaf given, and the number of uses found must reach the
    // length of the list. For {6, 8} product 101 has both uses and 102 only the one at 8. For {8,
    // 8} each product has a single use at 8, one short of two. For {9, 11} the uses belong to
    // different products, 103 and 102.
    const LeafCase leafCases[] = {
        {"one leaf", {8}, {"101", "102"}},
        {"all leaves needed", {6, 8}, {"101"}},
        {"a leaf given twice needs two uses", {8, 8}, {}},
        {"unused leaf", {9, 11}, {}},
        {"empty", {}, {}},
    };
    for (const auto& c : leafCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Ids(MasterDatabase::ProdScout_GetProductInfosByLeaf(c.leaves)), c.expected);
        EXPECT_EQ(Ids(MasterDatabase::ProdScout_GetProductInfosByLeafAndNode(c.leaves, {})), c.expected)
            << "no subtree: the same as by leaf";
    }
    // Ids looks at the ids only, so the applications of a product found by leaf need a check of
    // their own.
    EXPECT_THAT(MasterDatabase::ProdScout_GetProductInfosByLeaf({8}).at(0).applications, testing::Not(IsEmpty()));

    // Subtrees as (lvisit, rvisit) of their roots: Polishing [8,11], Food [14,17], Water [2,13].
    EXPECT_EQ(Ids(MasterDatabase::ProdScout_GetProductInfosByLeafAndNode({8}, {{8, 11}})),
              (std::vector<std::string>{"102"}));
    // Leaf 8 alone gives 101 and 102. Polishing keeps 102, through its use at node 11, and Food
    // then removes it, as only 103 is used there.
    EXPECT_THAT(MasterDatabase::ProdScout_GetProductInfosByLeafAndNode({8}, {{8, 11}, {14, 17}}), IsEmpty());
    // Without leaves the answer is empty even though the Water subtree holds uses of three
    // products; the subtrees only narrow what the leaves found.
    EXPECT_THAT(MasterDatabase::ProdScout_GetProductInfosByLeafAndNode({}, {{2, 13}}), IsEmpty());

    struct NodeCase {
        const char* name;
        std::vector<std::pair<int, int>> subtrees;
        std::vector<std::string> expected;
    };
    // A subtree includes its root: 103 is found in [8,11] through its use at node 10 itself. With
    // several subtrees a product needs a use in each, and only 103 has one in Water (node 10) and
    // one in Food (node 9).
    const NodeCase nodeCases[] = {
        {"one subtree", {{8, 11}}, {"102", "103"}},
        {"used in both subtrees", {{2, 13}, {14, 17}}, {"103"}},
        {"whole tree", {{1, 18}}, {"101", "102", "103"}},
        {"empty list names no product", {}, {}},
    };
    for (const auto& c : nodeCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Ids(MasterDatabase::ProdScout_GetProductInfosByNode(c.subtrees)), c.expected);
    }
    const auto polishing = MasterDatabase::ProdScout_GetProductInfosByNode({{8, 11}});
    for (const auto& p : polishing) EXPECT_FALSE(p.applications.empty()) << p.prodid;
}

TEST_F(CatalogueTest, ProductComparisonsComeOnceEach) {
    // AX-1's counterpart is used at two "Condensate" nodes with different
    // parents: the statement as first written, with the parent in DISTINCT,
    // gave that record twice.
    const auto first = cattest::StockRows(
        "SELECT DISTINCT a.cpsupplier, b.application, a.cpname, b.parentid FROM competitor_products AS a"
        " JOIN((SELECT DISTINCT * FROM productuse JOIN productscout on productuse.produse = productscout.nodeid"
        " WHERE productscout.parentid > 5) AS d JOIN competitor_to_cvt_products AS c ON c.cvtproductid = d.prodid"
        " ) AS b ON a.cpsupplier = b.cpsupplier AND a.cpname = b.cpname ORDER BY a.cpname;");
    // AX-1's counterpart is Resin Two, id 102, used at node 8 under parent 7 and at node 11 under
    // parent 10. The two rows differ only in parentid, so DISTINCT keeps both: two for AX-1 and
    // one each for AX-2 and B-7 make 4.
    ASSERT_EQ(first.size(), 4u);
    EXPECT_EQ(first[0][2], "AX-1");
    EXPECT_EQ(first[1][2], "AX-1");

    const auto comparisons = MasterDatabase::ProdScout_GetProductComparisons();
    // One record fewer than above, since the parent no longer keeps AX-1's two uses apart. The
    // records are checked by position, so their order is fixed as well.
    ASSERT_EQ(comparisons.size(), 3u);
    EXPECT_EQ(comparisons[0].cpsupplier, "Acme");
    EXPECT_EQ(comparisons[0].application, "Condensate");
    EXPECT_EQ(comparisons[0].cpname, "AX-1");
    EXPECT_EQ(comparisons[1].cpname, "AX-2");
    EXPECT_EQ(comparisons[2].cpsupplier, "Bolt");
    EXPECT_EQ(comparisons[2].application, "Polishing");
    EXPECT_EQ(comparisons[2].cpname, "B-7");
}

TEST_F(CatalogueTest, CrossReferenceFilterSelection) {
    struct Case {
        const char* name;
        std::string supplier, application, product;
        std::vector<std::string> expected;
    };
    // The filters are patterns in which % stands for any text, and case is ignored: "bolt" finds
    // the supplier Bolt. Softening gives nothing because node 6 hangs under parent 2, and only
    // uses whose parent id is above 5 are taken.
    const Case cases[] = {
        {"all, each once, by product", "%", "%", "%", {"AX-1", "AX-2", "B-7"}},
        {"supplier", "bolt", "%", "%", {"B-7"}},
        {"application", "%", "Polish%", "%", {"B-7"}},
        {"only uses below parent 5 count", "%", "Softening", "%", {}},
        {"product", "%", "%", "AX%", {"AX-1", "AX-2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> names;
        for (const auto& r : MasterDatabase::CrossReference_FilterSelection(c.supplier, c.application, c.product)) {
            names.push_back(r.cpname);
            // The filter selection leaves these two fields empty. CrossReference_GetList does the
            // reverse: it fills them and leaves the application empty.
            EXPECT_EQ(r.prodname, "");
            EXPECT_EQ(r.equivalent, "");
        }
        // Compared without sorting, so the order by product name is part of the expectation.
        EXPECT_EQ(names, c.expected);
    }
}

TEST_F(CatalogueTest, CrossReferenceList) {
    auto list = MasterDatabase::CrossReference_GetList("%", "%", "%");
    // The checks below go by index, so the list is put into a known order first; the order in
    // which it arrives is not tested.
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.cpname < b.cpname; });
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].cpname, "AX-1");
    EXPECT_EQ(list[0].cpsupplier, "Acme");
    EXPECT_EQ(list[0].prodname, "Resin Two");
    EXPECT_EQ(list[0].equivalent, "full");
    EXPECT_EQ(list[0].application, "");
    EXPECT_EQ(list[1].prodname, "Resin One");
    EXPECT_EQ(list[1].equivalent, "partial");
    // Every use counts here, whatever its parent node.
    const auto softening = MasterDatabase::CrossReference_GetList("%", "Softening", "%");
    // AX-2's counterpart Resin One is product 101, used at the Softening node. The same pattern
    // finds nothing in CrossReference_FilterSelection.
    ASSERT_EQ(softening.size(), 1u);
    EXPECT_EQ(softening[0].cpname, "AX-2");
    EXPECT_THAT(MasterDatabase::CrossReference_GetList("Nobody", "%", "%"), IsEmpty());
}

TEST_F(CatalogueTest, ComparisonAttributesAndNodes) {
    const auto attributes = MasterDatabase::GetComparisonAttributes("RO");
    ASSERT_EQ(attributes.size(), 3u) << "status N left out";
    const int expectedIds[] = {10, 20, 30};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // index is the position in the answer, counted from 0, and not a stored number: the third
        // attribute has index 2, attrid 30 and seqno 3.
        EXPECT_EQ(attributes[i].index, i);
        EXPECT_EQ(attributes[i].attrid, expectedIds[i]);
        EXPECT_FALSE(attributes[i].flagA);
        EXPECT_FALSE(attributes[i].flagB);
    }
    EXPECT_FALSE(attributes[0].statusD);
    // Only an upper-case D sets statusD. A lower-case d leaves the flag false but does not drop
    // the attribute from the list.
    EXPECT_FALSE(attributes[1].statusD) << "lower-case d";
    EXPECT_TRUE(attributes[2].statusD);
    EXPECT_EQ(attributes[2].attrname, "flux");
    EXPECT_EQ(attributes[2].attrtype, "double");
    EXPECT_EQ(attributes[2].attrunit, "l/m2h");
    EXPECT_EQ(attributes[2].passid, 1);
    EXPECT_EQ(attributes[2].streamid, 2);
    EXPECT_EQ(attributes[2].seqno, 3);
    EXPECT_EQ(attributes[2].nodeid, 2);
    EXPECT_EQ(attributes[2].description, "Average flux");
    EXPECT_THAT(MasterDatabase::GetComparisonAttributes("XX"), IsEmpty());

    const auto nodes = MasterDatabase::GetComparisonNodes("RO");
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(nodes[0].nodeid, 1);
    // Any stored value other than 0 counts as having children; a comparison with 1 would fail on
    // this node.
    EXPECT_TRUE(nodes[0].haschildren) << "2 is not 0";
    EXPECT_EQ(nodes[0].description, "All attributes");
    EXPECT_TRUE(nodes[1].haschildren);
    EXPECT_FALSE(nodes[2].haschildren);
    EXPECT_EQ(nodes[2].parentid, 1);
    EXPECT_EQ(nodes[2].nodelevel, 1);
    EXPECT_THAT(MasterDatabase::GetComparisonNodes("XX"), IsEmpty());
}
