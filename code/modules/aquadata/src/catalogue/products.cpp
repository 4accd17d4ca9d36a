// Product selection (application tree and products), cross reference of other
// suppliers' products, and the product comparison attributes.
#include <aquadata/masterdatabase.h>

#include "catalogue/catalogue_rows.h"

using namespace aquadata;
using namespace aquadata::catalogue;

namespace {

// Answers the product selection, cross reference and comparison queries from the master database;
// the code here writes nothing. A method builds its SQL, binds its values as an unnamed list and
// copies the rows by column position into records, so a change to a column list or to the order of
// the placeholders must be matched in the code beside it. The application tree is stored as nested
// sets: a subtree is the range of lvisit values from a node's lvisit to its rvisit. The selection
// methods join conditions to one shared SELECT, and Products then adds the application names with
// a further query per product.
const char* const kApplicationsOfProduct =
    "SELECT application            FROM productscout            WHERE nodeid IN"
    "            (SELECT DISTINCT produse FROM productuse WHERE prodid=:prodid);";

// The application names of one product, in the order the database gives them.
std::vector<std::string> ApplicationsOf(SociDatabase& db, const std::string& prodid) {
    // IN tests the tree nodes, so a node gives one row however often the product is listed there.
    // Two nodes with the same application text still give two equal names.
    const auto rows = db.Select(kApplicationsOfProduct, prodid);
    std::vector<std::string> result;
    result.reserve(rows.size());
    for (const auto& row : rows) result.push_back(Text(row, 0));
    return result;
}

// Expects the columns prodid, prodname and prodtype in this order and keeps the order of the rows.
std::vector<DBObjects::ProductInfo> Products(SociDatabase& db, const std::vector<DbRow>& rows) {
    std::vector<DBObjects::ProductInfo> result;
    for (const auto& row : rows) {
        DBObjects::ProductInfo p;
        p.prodid = Text(row, 0);
        p.prodname = Text(row, 1);
        p.prodtype = Text(row, 2);
        // One more query runs here per product, so a list of 200 products costs 201 statements,
        // counting the one that found them. The outer rows are already in memory, so no open
        // result is read in between.
        p.applications = ApplicationsOf(db, p.prodid);
        result.push_back(std::move(p));
    }
    return result;
}

// The product count arrives as text; read it like std::stoi.
std::vector<DBObjects::ProdScoutAppNode> AppNodes(const std::vector<DbRow>& rows) {
    std::vector<DBObjects::ProdScoutAppNode> result;
    result.reserve(rows.size());
    for (const auto& row : rows) {
        // at() throws std::out_of_range when a statement delivers fewer than seven columns.
        const DbValue& countCell = row.at(6);
        int count = 0;
        // An int cell is taken as it is. Otherwise the cell must hold text: std::get throws
        // std::bad_variant_access for another type, and std::stoi throws on text that does not
        // begin with a number.
        if (const auto* integer = std::get_if<int>(&countCell))
            count = *integer;
        else
            count = std::stoi(std::get<std::string>(countCell));
        // The fields are filled by position, so both statements that feed this function must keep
        // the order nodeid, parentid, nodelevel, lvisit, rvisit, application, count.
        result.push_back(DBObjects::ProdScoutAppNode{Int(row, 0), Int(row, 1), Int(row, 2), Int(row, 3), Int(row, 4),
                                                     Text(row, 5), count});
    }
    return result;
}

// " AND EXISTS (...)" for one subtree, its bounds bound as :lo<i> and :hi<i>.
std::string SubtreeCondition(std::size_t i) {
    // The index keeps the bound names of several subtrees apart in one statement: i = 1 gives :lo1
    // and :hi1.
    const std::string n = std::to_string(i);
    // The text starts with a blank and EXISTS; the callers put AND in front where one is needed,
    // so the same text can also follow WHERE directly. Both bounds are inclusive: with 4 and 9, a
    // use at a node with lvisit 4 or 9 matches and one at 10 does not.
    return " EXISTS (SELECT prodid                       FROM productuse                       WHERE prodid=p.prodid"
           "                       AND EXISTS (SELECT nodeid                                   FROM productscout"
           "                                   WHERE nodeid=produse                                   AND lvisit >= "
           ":lo" +
           n + "                                   AND lvisit <= :hi" + n + "))";
}

// The values must come in the order in which SubtreeCondition numbers its names: {(2,7), (10,15)}
// appends 2, 7, 10, 15 for :lo0, :hi0, :lo1, :hi1. Values of conditions that stand earlier in the
// SQL have to be in the list already.
void AppendSubtrees(std::vector<DbParam>& params, const std::vector<std::pair<int, int>>& subtrees) {
    for (const auto& [low, high] : subtrees) {
        params.emplace_back(low);
        params.emplace_back(high);
    }
}

// "(SELECT COUNT(*) ... u.produse in (:leaf0,...)) = :applicationSize": the
// products used at every one of the given leaves (a repeated leaf counts twice).
std::string LeafCondition(const std::vector<int>& leaves, std::vector<DbParam>& params) {
    // The leaf values go in first and their number last, as the placeholders stand in the text.
    // Leaves 12 and 15 append 12, 15, 2; a product used at both counts 2 and matches, one used at
    // 12 alone counts 1 and does not.
    for (int leaf : leaves) params.emplace_back(leaf);
    params.emplace_back(static_cast<int>(leaves.size()));
    return "(SELECT COUNT(*)                       FROM productuse u                       WHERE u.prodid=p.prodid"
           "                       AND u.produse in " +
           PlaceholderList("leaf", leaves.size()) + " ) = :applicationSize";
}

// Ends in WHERE, so it becomes a valid statement only with a condition behind it. The conditions
// refer to the alias p, and Products relies on the three columns in this order.
const char* const kProductSelect =
    "SELECT p.prodid, p.prodname, p.prodtype               FROM productinfo p               WHERE ";

} // namespace

// The subquery counts the products used at a node or anywhere below it, since a node's own lvisit
// lies in its range too. DISTINCT counts a product once per node even if it is used at several
// leaves: for a node with range 2 to 9, one product used at 3 and 5 adds 1. Sorting by lvisit puts
// a parent before its children.
std::vector<DBObjects::ProdScoutAppNode> MasterDatabase::ProdScout_GetAppNodes() {
    auto& db = Master();
    return AppNodes(db.Select(
        "select     p.nodeid,     p.parentid,     p.nodelevel,     p.lvisit,     p.rvisit,     p.application,"
        "     (SELECT       COUNT(DISTINCT u.prodid)       FROM       productuse u,      productscout q"
        "       WHERE       u.produse = q.nodeid       AND q.lvisit >= p.lvisit"
        "               AND q.lvisit <= p.rvisit) AS pcount     from     productscout p     order by     p.lvisit;"));
}

// Same tree as above, but the counts cover just the given products. Nodes where none of them is
// used stay in the result with a count of 0.
std::vector<DBObjects::ProdScoutAppNode>
MasterDatabase::ProdScout_GetAppNodes(const std::vector<DBObjects::ProductInfo>& products) {
    auto& db = Master();
    // VALUES needs at least one row, so an empty list returns before the SQL is built. The answer
    // is then an empty list, not a tree with zero counts.
    if (products.empty()) return {};
    std::string values;
    std::vector<DbParam> params;
    params.reserve(products.size());
    // Builds one row per product for the temporary table pstemp: two products give
    // "(:prod0),(:prod1)", with their ids bound in the same order. A product given twice does no
    // harm to the counts, because they use DISTINCT.
    for (std::size_t i = 0; i < products.size(); ++i) {
        if (i > 0) values += ',';
        values += "(:prod" + std::to_string(i) + ")";
        params.emplace_back(products[i].prodid);
    }
    return AppNodes(db.Select(
        "WITH pstemp(prodid) AS (VALUES " + values +
            ")     SELECT     p.nodeid,     p.parentid,     p.nodelevel,     p.lvisit,     p.rvisit,     p.application,"
            "     (SELECT       COUNT(DISTINCT u.prodid)       FROM       productuse u,      productscout q,      "
            "pstemp t"
            "       WHERE       u.prodid = t.prodid       AND u.produse = q.nodeid       AND q.lvisit >= p.lvisit"
            "       AND q.lvisit <= p.rvisit)     from     productscout p     order by     p.lvisit;",
        params));
}

int MasterDatabase::ProdScout_GetProductId(const std::string& productName) {
    auto& db = Master();
    int prodid = 0; // a name without a product answers 0
    // A local copy holds the bound name until the statement has been executed and fetched.
    std::string name = productName;
    auto st = db.PrepareInto("SELECT prodid               FROM productinfo               WHERE prodname=:prodname;",
                             prodid, name);
    // execute(false) starts the query without moving data, and fetch() then reads the first row
    // into prodid. The query has no ORDER BY, so if several products share the name, the database
    // decides which id is returned. The id is an int here, while ProductInfo carries it as text.
    st.execute(false);
    st.fetch();
    return prodid;
}

DBObjects::ProductInfo MasterDatabase::ProdScout_GetProductInfo(const std::string& productId) {
    auto& db = Master();
    const auto rows = db.SelectBound(
        "SELECT prodid, prodname, prodtype               FROM productinfo               WHERE prodid=:prodid;",
        {productId});
    // An unknown id gives a default-constructed record, not an exception.
    if (rows.empty()) return {};
    DBObjects::ProductInfo p;
    p.prodid = Text(rows.front(), 0);
    p.prodname = Text(rows.front(), 1);
    p.prodtype = Text(rows.front(), 2);
    // The second query runs only once the product is known to exist.
    p.applications = ApplicationsOf(db, productId);
    return p;
}

// Loads the whole product table sorted by name, with the extra application query for every row.
std::vector<DBObjects::ProductInfo> MasterDatabase::ProdScout_GetProductInfos() {
    auto& db = Master();
    return Products(db, db.Select("SELECT prodid, prodname, prodtype                      FROM productinfo"
                                  "                      ORDER BY prodname;"));
}

std::vector<DBObjects::ProductInfo> MasterDatabase::ProdScout_GetProductInfosByLeaf(const std::vector<int>& leaves) {
    auto& db = Master();
    // Without leaves the condition would ask for a count of 0, which selects nothing in the user's
    // sense, so the answer is empty at once.
    if (leaves.empty()) return {};
    std::vector<DbParam> params;
    // LeafCondition also fills params, so this line must come before the Select that uses them.
    // The statement has no ORDER BY; the order of the products is up to the database.
    const std::string sql = kProductSelect + LeafCondition(leaves, params) + "; ";
    return Products(db, db.Select(sql, params));
}

std::vector<DBObjects::ProductInfo>
MasterDatabase::ProdScout_GetProductInfosByLeafAndNode(const std::vector<int>& leaves,
                                                       const std::vector<std::pair<int, int>>& subtrees) {
    auto& db = Master();
    // An empty leaf list gives no products even when subtrees are given. An empty subtree list, in
    // contrast, just adds no condition.
    if (leaves.empty()) return {};
    std::vector<DbParam> params;
    std::string sql = kProductSelect + LeafCondition(leaves, params);
    for (std::size_t i = 0; i < subtrees.size(); ++i) sql += " AND" + SubtreeCondition(i);
    sql += ";";
    // Must follow LeafCondition, because the bounds stand last in the SQL. Leaf 12 with subtree
    // (2,7) binds 12, 1, 2, 7 for :leaf0, :applicationSize, :lo0, :hi0.
    AppendSubtrees(params, subtrees);
    return Products(db, db.Select(sql, params));
}

std::vector<DBObjects::ProductInfo>
MasterDatabase::ProdScout_GetProductInfosByNode(const std::vector<std::pair<int, int>>& subtrees) {
    auto& db = Master();
    // No subtree names no product (and no valid condition).
    if (subtrees.empty()) return {};
    std::string sql = kProductSelect;
    // The first condition follows WHERE directly, so AND starts with the second. A product must
    // have a use in every subtree, but these may be different uses.
    for (std::size_t i = 0; i < subtrees.size(); ++i) sql += (i > 0 ? " AND" : "") + SubtreeCondition(i);
    sql += ";";
    std::vector<DbParam> params;
    AppendSubtrees(params, subtrees);
    return Products(db, db.Select(sql, params));
}

// Goes from a use to its tree node for the application name, through the cross reference to the
// competitor's supplier and product name, and on to competitor_products. These are inner joins, so
// a competitor product without a cross reference entry does not appear.
std::vector<DBObjects::ProductComparison> MasterDatabase::ProdScout_GetProductComparisons() {
    auto& db = Master();
    // One record per supplier, application and product: the parent node of the
    // use only filters, it does not make a second, equal record.
    const auto rows = db.Select(
        "SELECT DISTINCT a.cpsupplier, b.application, a.cpname               FROM competitor_products AS a"
        "               JOIN(               (SELECT DISTINCT * FROM productuse"
        "               JOIN productscout on productuse.produse = productscout.nodeid"
        "              WHERE productscout.parentid > 5) AS d               JOIN competitor_to_cvt_products AS c"
        "               ON c.cvtproductid = d.prodid               ) AS b              ON a.cpsupplier = b.cpsupplier"
        "               AND a.cpname = b.cpname               ORDER BY a.cpname; ");
    std::vector<DBObjects::ProductComparison> result;
    result.reserve(rows.size());
    for (const auto& row : rows)
        result.push_back(DBObjects::ProductComparison{Text(row, 0), Text(row, 1), Text(row, 2)});
    return result;
}

std::vector<DBObjects::CrossReference> MasterDatabase::CrossReference_FilterSelection(
    const std::string& supplierPattern, const std::string& applicationPattern, const std::string& productPattern) {
    auto& db = Master();
    // The three values are LIKE patterns: "%" leaves a column open, and % or _ inside a plain name
    // acts as a wildcard. A row whose column is NULL does not match even "%".
    const auto rows = db.SelectBound(
        "SELECT DISTINCT a.cpsupplier, b.application, a.cpname     FROM competitor_to_cvt_products AS a JOIN"
        "     (SELECT DISTINCT * FROM productuse JOIN productscout on productuse.produse = productscout.nodeid"
        " WHERE productscout.parentid > 5) AS b     ON a.cvtproductid = b.prodid     WHERE a.cpsupplier LIKE :supplier"
        "     AND b.application LIKE :application     AND a.cpname LIKE :cpname     ORDER BY a.cpname;",
        {supplierPattern, applicationPattern, productPattern});
    std::vector<DBObjects::CrossReference> result;
    result.reserve(rows.size());
    for (const auto& row : rows) {
        // Three fields are filled here; prodname and equivalent keep their defaults.
        DBObjects::CrossReference r;
        r.cpsupplier = Text(row, 0);
        r.application = Text(row, 1);
        r.cpname = Text(row, 2);
        result.push_back(std::move(r));
    }
    return result;
}

// The two joined parts meet on supplier and competitor product name, not on the own product. The
// application filter therefore picks competitor products, and every own product mapped to one of
// them is listed. If X maps to A, used in the chosen application, and to B, used elsewhere, both A
// and B come back for X.
std::vector<DBObjects::CrossReference> MasterDatabase::CrossReference_GetList(const std::string& supplierPattern,
                                                                              const std::string& applicationPattern,
                                                                              const std::string& productPattern) {
    auto& db = Master();
    const auto rows = db.SelectBound("SELECT DISTINCT b.prodname, a.cpsupplier, a.cpname, b.equivalent"
                                     "  FROM (( SELECT DISTINCT * FROM productuse JOIN productscout on "
                                     "productuse.produse = productscout.nodeid ) AS d"
                                     " JOIN competitor_to_cvt_products AS c"
                                     " ON c.cvtproductid = d.prodid) AS a"
                                     " JOIN ( SELECT *"
                                     " FROM  competitor_to_cvt_products as l JOIN productinfo as i"
                                     " ON l.cvtproductid = i.prodid) AS b"
                                     " ON a.cpsupplier = b.cpsupplier"
                                     " AND a.cpname = b.cpname"
                                     " WHERE a.cpsupplier LIKE :supplier"
                                     " AND a.application LIKE :application"
                                     " AND a.cpname LIKE :cpname",
                                     {supplierPattern, applicationPattern, productPattern});
    std::vector<DBObjects::CrossReference> result;
    result.reserve(rows.size());
    for (const auto& row : rows) {
        // The application serves as a filter only and is not selected, so that field keeps its
        // default.
        DBObjects::CrossReference r;
        r.prodname = Text(row, 0);
        r.cpsupplier = Text(row, 1);
        r.cpname = Text(row, 2);
        r.equivalent = Text(row, 3);
        result.push_back(std::move(r));
    }
    return result;
}

// Attributes with status 'N' are left out, and so are rows whose status is NULL, since the
// comparison is then not true.
std::vector<DBObjects::ComparisonAttribute> MasterDatabase::GetComparisonAttributes(const std::string& moduleType) {
    auto& db = Master();
    const auto rows =
        db.Select("SELECT attrid, attrname, attrtype, attrunit, passid, streamid, seqno, nodeid, status, description"
                  "               FROM cmp_attributes               WHERE mtype =:mtype and               status <> 'N'"
                  "               ORDER BY seqno;",
                  moduleType);
    std::vector<DBObjects::ComparisonAttribute> result;
    result.reserve(rows.size());
    for (const auto& row : rows) {
        DBObjects::ComparisonAttribute a;
        // Position in the returned list, taken before the record is added: rows with seqno 10 and
        // 20 get index 0 and 1. It can differ from seqno because of gaps and left-out rows.
        a.index = static_cast<int>(result.size());
        a.attrid = Int(row, 0);
        a.attrname = Text(row, 1);
        a.attrtype = Text(row, 2);
        a.attrunit = Text(row, 3);
        a.passid = Int(row, 4);
        a.streamid = Int(row, 5);
        a.seqno = Int(row, 6);
        a.nodeid = Int(row, 7);
        a.statusD = Text(row, 8) == "D";
        a.description = Text(row, 9);
        result.push_back(std::move(a));
    }
    return result;
}

// Returns the tree as a flat list sorted by node id; the links are in parentid. The sort does not
// by itself promise that a parent comes before its children.
std::vector<DBObjects::ComparisonNode> MasterDatabase::GetComparisonNodes(const std::string& moduleType) {
    auto& db = Master();
    const auto rows =
        db.Select("SELECT nodeid, parentid, nodelevel, haschildren, description               FROM cmp_attributetree"
                  "               WHERE mtype=:mtype               ORDER BY nodeid",
                  moduleType);
    std::vector<DBObjects::ComparisonNode> result;
    result.reserve(rows.size());
    for (const auto& row : rows)
        result.push_back(
            DBObjects::ComparisonNode{Int(row, 0), Int(row, 1), Int(row, 2), Int(row, 3) != 0, Text(row, 4)});
    return result;
}
