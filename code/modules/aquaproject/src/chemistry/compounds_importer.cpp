#include <aquaproject/chemistry/compounds_importer.h>

#include <aquacommon/xml_helpers.h>
#include <aquacommon/xml_parse.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include <wx/stream.h>
#include <wx/xml/xml.h>

namespace {

// Texts go into the project database as UTF-8 whatever the C locale, so a
// name with "°" or "ä" survives an import under the "C" locale.
std::string Text(const wxXmlNode* node, const wxString& name) {
    return node->GetAttribute(name, wxString()).utf8_string();
}

std::string ReadAll(wxInputStream& stream) {
    std::string bytes;
    char buffer[16384];
    while (true) {
        stream.Read(buffer, sizeof buffer);
        const size_t count = stream.LastRead();
        bytes.append(buffer, count);
        if (count == 0 || stream.Eof()) break;
    }
    const wxStreamError state = stream.GetLastError();
    if (state != wxSTREAM_NO_ERROR && state != wxSTREAM_EOF)
        throw std::runtime_error("The compound document could not be read.");
    return bytes;
}

} // namespace

namespace CompoundsImporter {

DBObjects::Compound ExtractCompound(const wxXmlNode* node) {
    if (!node) throw std::invalid_argument("No compound element was given.");
    const std::string name = Text(node, wxS("name"));
    const std::string baseElement = Text(node, wxS("baseElement"));
    const std::string formula = Text(node, wxS("formula"));
    const double pka = XMLHelpers::AttributeAsDouble(node, wxS("pka"));
    const int valency = XMLHelpers::AttributeAsInt(node, wxS("valency"));
    const int oxidationNrCommon = XMLHelpers::AttributeAsInt(node, wxS("oxidationNrCommon"));
    const int conjugate = XMLHelpers::AttributeAsInt(node, wxS("conjugate"));
    const int ionicCharge = XMLHelpers::AttributeAsInt(node, wxS("ionicCharge"));
    const std::string category = Text(node, wxS("category"));
    return DBObjects::Compound(-1, baseElement, name, formula, pka, valency, oxidationNrCommon, conjugate, ionicCharge,
                               category);
}

std::vector<DBObjects::Compound> Import(const wxXmlNode* root, std::vector<std::string>* refused) {
    if (!root) throw std::invalid_argument("No compound document was given.");
    std::vector<DBObjects::Compound> compounds;
    // Only elements are compounds: a comment or stray text between them must
    // not turn into an empty record.
    for (const wxXmlNode* child = root->GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() != wxXML_ELEMENT_NODE) continue;
        DBObjects::Compound compound = ExtractCompound(child);
        if (compound.formula.size() <= DBObjects::kMaxCompoundFormulaLength) {
            compounds.push_back(std::move(compound));
        } else if (refused != nullptr) {
            refused->push_back(std::move(compound.name));
        }
    }
    return compounds;
}

std::unique_ptr<wxXmlDocument> ReadDocument(wxInputStream& stream) {
    const std::string bytes = ReadAll(stream);
    // The reader of outside XML: bounded in depth, memory and distinct names
    // (compound documents use 11), building an element without work that
    // grows with the square of its attributes, and never declaring or
    // expanding an entity.
    auto document = std::make_unique<wxXmlDocument>();
    aquacommon::XmlParseOptions options;
    options.maxNames = aquacommon::kMaxXmlNames;
    switch (aquacommon::ParseXml(bytes.data(), bytes.size(), *document, options)) {
    case aquacommon::XmlParseResult::Read: break;
    case aquacommon::XmlParseResult::NotXml:
        throw std::runtime_error("The compound document is not well-formed XML, or is one this reader refuses: "
                                 "one with a document type declaration, or nested too deeply.");
    case aquacommon::XmlParseResult::OverBudget:
        throw std::runtime_error("The compound document would take too much memory.");
    case aquacommon::XmlParseResult::TooManyNames:
        throw std::runtime_error("The compound document uses more than " + std::to_string(aquacommon::kMaxXmlNames) +
                                 " distinct element and attribute names.");
    }
    if (!document->GetRoot()) throw std::runtime_error("The compound document is not well-formed XML.");
    return document;
}

std::vector<DBObjects::Compound> Import(wxInputStream& stream, std::vector<std::string>* refused) {
    return Import(ReadDocument(stream)->GetRoot(), refused);
}

} // namespace CompoundsImporter
