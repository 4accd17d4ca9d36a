#pragma once
// Reading user compounds from a compound document: root "compounds" with one
// element per compound whose values are attributes ("name", "formula",
// "baseElement", "pka", "valency", "oxidationNrCommon", "conjugate",
// "ionicCharge", "category"). Nothing is stored and nothing is compared with
// the project database; no state is kept.
#include <aquaproject/aquaproject_export.h>
#include <aquadata/dbobjects.h>

#include <memory>
#include <string>
#include <vector>

class wxInputStream;
class wxXmlDocument;
class wxXmlNode;

namespace CompoundsImporter {

/// One record from the element's attributes: row id -1, texts as UTF-8
/// (missing: empty), "pka" with '.' as decimal point whatever the locale and
/// the integers as whole decimal numbers; a missing or malformed number
/// gives 0. The element's own name is not looked at.
/// Throws std::invalid_argument for a null node.
AQUAPROJECT_EXPORT DBObjects::Compound ExtractCompound(const wxXmlNode* node);

/// One record per child element of the document's root, in document order;
/// comments and other non-element children give no record. A compound whose
/// formula is longer than DBObjects::kMaxCompoundFormulaLength gives no
/// record either: its name is appended to `refused` (when given). An empty
/// root gives an empty vector. Throws std::invalid_argument for a null node.
AQUAPROJECT_EXPORT std::vector<DBObjects::Compound> Import(const wxXmlNode* root,
                                                           std::vector<std::string>* refused = nullptr);

/// Reads the whole stream as a compound document (UTF-8 XML) through the
/// reader of outside XML (aquacommon::ParseXml). The result always has a
/// root element. Throws std::runtime_error when the stream can't be read,
/// does not hold well-formed XML with a root element, carries a document
/// type declaration (entities are never expanded and nothing is loaded from
/// outside the stream), nests deeper than that reader allows, uses more
/// distinct element and attribute names than aquacommon::kMaxXmlNames or
/// would build more than its memory budget.
AQUAPROJECT_EXPORT std::unique_ptr<wxXmlDocument> ReadDocument(wxInputStream& stream);

/// ReadDocument, then Import of its root; throws as ReadDocument does.
AQUAPROJECT_EXPORT std::vector<DBObjects::Compound> Import(wxInputStream& stream,
                                                           std::vector<std::string>* refused = nullptr);

} // namespace CompoundsImporter
