#include <aquaproject/chemistry/compounds_importer.h>

#include <aquacommon/xml_helpers.h>

#include <limits>
#include <memory>
#include <stdexcept>
#include <string>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <wx/log.h>
#include <wx/mstream.h>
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

struct ParserContextDeleter {
    void operator()(xmlParserCtxt* context) const { xmlFreeParserCtxt(context); }
};
struct DocumentDeleter {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

// The document must be well-formed and free of a document type declaration
// before the toolkit's reader sees it: that reader expands entities declared
// there, and a compound document never declares any. The check itself
// substitutes no entities and loads nothing from outside.
void CheckDocument(const std::string& bytes) {
    if (bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max()))
        throw std::runtime_error("The compound document is too large.");
    const std::unique_ptr<xmlParserCtxt, ParserContextDeleter> context(xmlNewParserCtxt());
    if (!context) throw std::bad_alloc();
    const std::unique_ptr<xmlDoc, DocumentDeleter> doc(
        xmlCtxtReadMemory(context.get(), bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                          XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!doc || !xmlDocGetRootElement(doc.get())) {
        std::string detail;
        if (const xmlError* error = xmlCtxtGetLastError(context.get()); error && error->message) {
            detail = error->message;
            while (!detail.empty() && (detail.back() == '\n' || detail.back() == ' ')) detail.pop_back();
            detail += " (line " + std::to_string(error->line) + ")";
        }
        throw std::runtime_error("The compound document is not well-formed XML" +
                                 (detail.empty() ? std::string(".") : ": " + detail));
    }
    if (doc->intSubset || doc->extSubset)
        throw std::runtime_error("The compound document carries a document type declaration, which is not allowed.");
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

std::vector<DBObjects::Compound> Import(const wxXmlNode* root) {
    if (!root) throw std::invalid_argument("No compound document was given.");
    std::vector<DBObjects::Compound> compounds;
    // Only elements are compounds: a comment or stray text between them must
    // not turn into an empty record.
    for (const wxXmlNode* child = root->GetChildren(); child; child = child->GetNext())
        if (child->GetType() == wxXML_ELEMENT_NODE) compounds.push_back(ExtractCompound(child));
    return compounds;
}

std::unique_ptr<wxXmlDocument> ReadDocument(wxInputStream& stream) {
    const std::string bytes = ReadAll(stream);
    CheckDocument(bytes);

    wxMemoryInputStream memory(bytes.data(), bytes.size());
    auto document = std::make_unique<wxXmlDocument>();
    {
        const wxLogNull quiet; // failures are reported by the exception below
        if (!document->Load(memory) || !document->GetRoot())
            throw std::runtime_error("The compound document is not well-formed XML.");
    }
    return document;
}

std::vector<DBObjects::Compound> Import(wxInputStream& stream) { return Import(ReadDocument(stream)->GetRoot()); }

} // namespace CompoundsImporter
