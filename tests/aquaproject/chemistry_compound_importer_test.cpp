/*
 * Feeds XML texts and hand-built node trees to the compound importer and checks the records that
 * come out. Most tests go through ImportText, which wraps a string in a memory stream; one builds
 * the wxXmlNode tree itself, and one also passes a list that collects the names of refused
 * compounds. Three kinds of trouble are kept apart: a bad attribute value falls back to a default,
 * a formula that is too long drops its compound, and a broken document throws a runtime_error. The
 * process locale is shared by all tests, so tests that change it do so through ProcessLocale,
 * which puts it back.
 */
#include <aquaproject/chemistry/compounds_importer.h>

#include <testsupport/paths.h>

#include <gtest/gtest.h>

#include <clocale>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <wx/mstream.h>
#include <wx/xml/xml.h>

namespace {

// The stream reads straight from the string's buffer without copying it, so the string must
// outlive the stream, as it does here. No list for refused names is passed.
std::vector<DBObjects::Compound> ImportText(const std::string& xml) {
    wxMemoryInputStream in(xml.data(), xml.size());
    return CompoundsImporter::Import(in);
}

// Switches the whole process's C locale for one test and restores it.
class ProcessLocale {
public:
    // setlocale with a null name only asks for the current locale. The answer is copied into a
    // string because the next setlocale call may overwrite the buffer it points to. If the wanted
    // locale is not installed, setlocale returns null, the locale stays as it was and Ok() is
    // false.
    explicit ProcessLocale(const char* name) : m_saved(std::setlocale(LC_ALL, nullptr)) {
        m_ok = std::setlocale(LC_ALL, name) != nullptr;
    }
    // Restoring in the destructor also covers a test that leaves early through a failed ASSERT.
    ~ProcessLocale() { std::setlocale(LC_ALL, m_saved.c_str()); }
    bool Ok() const { return m_ok; }

private:
    std::string m_saved;
    bool m_ok = false;
};

// As the compound export writes it, with a comment between two compounds.
const char* const kDocument = R"(<?xml version="1.0" encoding="UTF-8"?>
<compounds>
  <compound name="Acetic acid" formula="CH3COOH" baseElement="C" pka="4.7500000000000000e+00" valency="1" oxidationNrCommon="0" conjugate="2" ionicCharge="1" category="Organic"/>
  <!-- exported by hand -->
  <compound name="Natrium&#xB0; &#xE4;" formula="Na+" baseElement="Na" pka="1.4000000000000000e+01" valency="1" oxidationNrCommon="1" conjugate="3" ionicCharge="2" category="Kationen &#xFC;"/>
  <compound category="Last" formula="Ca" valency="2" pka="-1.5000000000000000e+00"/>
</compounds>
)";

// Compares every field of an imported record. The rowid is expected to be -1 throughout, since an
// imported compound has no database row yet.
void ExpectCompound(const DBObjects::Compound& c, const std::string& name, const std::string& formula,
                    const std::string& baseElement, double pka, int valency, int oxidation, int conjugate,
                    int ionicCharge, const std::string& category) {
    EXPECT_EQ(c.rowid, -1);
    EXPECT_EQ(c.name, name);
    EXPECT_EQ(c.formula, formula);
    EXPECT_EQ(c.baseElement, baseElement);
    EXPECT_DOUBLE_EQ(c.pka, pka);
    EXPECT_EQ(c.valency, valency);
    EXPECT_EQ(c.oxidationNrCommon, oxidation);
    EXPECT_EQ(c.conjugate, conjugate);
    EXPECT_EQ(c.ionicCharge, ionicCharge);
    EXPECT_EQ(c.category, category);
}

} // namespace

// Under the German locale the C library's number functions expect a comma and would stop at the
// '.', reading 4.75 as 4. Running the same document under "C" shows that the results do not depend
// on the locale.
TEST(CompoundImporterTest, DocumentUnderCommaAndCLocales) {
    // The numbers use '.' and the texts stay UTF-8 whatever the process locale.
    for (const char* localeName : {"de_DE.UTF-8", "C"}) {
        SCOPED_TRACE(localeName);
        const ProcessLocale locale(localeName);
        ASSERT_TRUE(locale.Ok());
        // Makes sure the locale really uses the comma; otherwise the German round would prove
        // nothing.
        if (std::string(localeName) != "C") {
            ASSERT_EQ(std::string(std::localeconv()->decimal_point), ",");
        }

        const auto compounds = ImportText(kDocument);
        ASSERT_EQ(compounds.size(), 3u); // the comment gives no record
        ExpectCompound(compounds[0], "Acetic acid", "CH3COOH", "C", 4.75, 1, 0, 2, 1, "Organic");
        ExpectCompound(compounds[1], "Natrium\xC2\xB0 \xC3\xA4", "Na+", "Na", 14.0, 1, 1, 3, 2, "Kationen \xC3\xBC");
        // The third compound lists its attributes in another order and leaves some out: missing
        // texts come back empty and missing numbers as 0.
        ExpectCompound(compounds[2], "", "Ca", "", -1.5, 2, 0, 0, 0, "Last");
    }
}

// A bad number never costs the compound, but the two number types differ. pka keeps the leading
// part that can be read, so "4,75" gives 4 even under the comma locale. valency is all or nothing:
// "2.5" gives 0 and not 2, and 4294967296 (2 to the power of 32) does not fit and gives 0.
TEST(CompoundImporterTest, AttributeValuesThatAreNotNumbers) {
    const ProcessLocale locale("de_DE.UTF-8");
    ASSERT_TRUE(locale.Ok());
    struct Case {
        const char* name;
        const char* attributes;
        double pka;
        int valency;
    };
    const Case cases[] = {
        {"nothing given", "", 0.0, 0},
        {"decimal valency", R"(valency="2.5")", 0.0, 0},
        {"word valency", R"(valency="two")", 0.0, 0},
        {"empty pka", R"(pka="")", 0.0, 0},
        {"comma ends the number", R"(pka="4,75")", 4.0, 0},
        {"pka as word", R"(pka="abc")", 0.0, 0},
        {"valency beyond 32 bits", R"(valency="4294967296")", 0.0, 0},
        {"negative valency", R"(valency="-2")", 0.0, -2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto compounds = ImportText(std::string("<compounds><compound ") + c.attributes + "/></compounds>");
        ASSERT_EQ(compounds.size(), 1u);
        EXPECT_DOUBLE_EQ(compounds[0].pka, c.pka);
        EXPECT_EQ(compounds[0].valency, c.valency);
        EXPECT_EQ(compounds[0].rowid, -1);
        EXPECT_EQ(compounds[0].name, "");
    }
}

TEST(CompoundImporterTest, ElementsOfAnyNameCountNonElementsDoNot) {
    // The root has six children: text, an element, CDATA, a processing instruction, a comment and
    // another element. The two elements become records in document order, and the name "other"
    // does not matter.
    const auto compounds =
        ImportText("<compounds>stray text<other name=\"X\"/><![CDATA[data]]><?pi x?><!--c--><compound/></compounds>");
    ASSERT_EQ(compounds.size(), 2u);
    EXPECT_EQ(compounds[0].name, "X");
    EXPECT_EQ(compounds[1].name, "");

    // A root without elements is a valid document and gives an empty list, not an error.
    EXPECT_TRUE(ImportText("<compounds/>").empty());
    EXPECT_TRUE(ImportText("<compounds>\n  <!-- none -->\n</compounds>").empty());
}

TEST(CompoundImporterTest, NodeOverloadOnABuiltTree) {
    wxXmlNode root(wxXML_ELEMENT_NODE, wxS("compounds"));
    // Nodes created with a parent belong to it: root deletes them when it goes out of scope, so
    // the test must not delete them.
    auto* first = new wxXmlNode(&root, wxXML_ELEMENT_NODE, wxS("compound"));
    first->AddAttribute(wxS("name"), wxString::FromUTF8("Chlorid \xC2\xB0"));
    first->AddAttribute(wxS("ionicCharge"), wxS("1"));
    new wxXmlNode(&root, wxXML_COMMENT_NODE, wxS("comment"), wxS(" a note "));
    new wxXmlNode(&root, wxXML_ELEMENT_NODE, wxS("compound"));
    // wxXmlNode's parent constructor prepends children: the tree reads
    // compound(empty), comment, compound(Chlorid).
    const auto compounds = CompoundsImporter::Import(&root);
    ASSERT_EQ(compounds.size(), 2u);
    EXPECT_EQ(compounds[0].name, "");
    EXPECT_EQ(compounds[1].name, "Chlorid \xC2\xB0");
    EXPECT_EQ(compounds[1].ionicCharge, 1);

    // The node is still alive in root's tree, and converting it alone gives the same name as the
    // import of the whole tree.
    EXPECT_EQ(CompoundsImporter::ExtractCompound(first).name, "Chlorid \xC2\xB0");
    // A null node is the caller's mistake and throws invalid_argument, unlike the runtime_error of
    // an unreadable document. The cast gives the null the pointer type of the node overload.
    EXPECT_THROW(CompoundsImporter::Import(static_cast<const wxXmlNode*>(nullptr)), std::invalid_argument);
    EXPECT_THROW(CompoundsImporter::ExtractCompound(nullptr), std::invalid_argument);
}

// The bound is on the formula's bytes of UTF-8, as everywhere formulas enter:
// 128 characters of which one takes two bytes is one too many.
TEST(CompoundImporterTest, CompoundsWithAFormulaBeyondTheBoundAreRefusedByName) {
    // The longest formula fits exactly. "Over" adds one 'H' and has 129 bytes. "Wide" drops one
    // 'H' and adds U+00B7, which takes two bytes: 127 + 2 = 129, although it has 128 characters.
    const std::string longest(DBObjects::kMaxCompoundFormulaLength, 'H');
    const std::string xml = "<compounds><compound name=\"Longest\" formula=\"" + longest +
                            "\"/><compound name=\"Over\" formula=\"" + longest +
                            "H\"/><compound name=\"Wide &#xB0;\" formula=\"" + longest.substr(1) +
                            "&#xB7;\"/><compound name=\"Water\" formula=\"H2O\"/></compounds>";
    std::vector<std::string> refused;
    wxMemoryInputStream in(xml.data(), xml.size());
    // A refused compound does not stop the import: "Water" comes after both refused ones and is
    // still read. The list receives their names in document order.
    const auto compounds = CompoundsImporter::Import(in, &refused);
    ASSERT_EQ(compounds.size(), 2u);
    EXPECT_EQ(compounds[0].name, "Longest");
    EXPECT_EQ(compounds[0].formula, longest);
    EXPECT_EQ(compounds[1].name, "Water");
    EXPECT_EQ(refused, (std::vector<std::string>{"Over", "Wide \xC2\xB0"}));
    EXPECT_EQ(ImportText(xml).size(), 2u) << "refused without a list to name them in";
}

TEST(CompoundImporterTest, MalformedDocumentsAreErrors) {
    struct Case {
        const char* name;
        std::string xml;
    };
    const Case cases[] = {
        {"empty stream", ""},
        {"blank", "   \n"},
        {"unclosed element", "<compounds><compound name=\"A\">"},
        {"mismatched tags", "<compounds><compound></compounds>"},
        {"text only", "not xml"},
        {"truncated attribute", "<compounds><compound name=\"A/></compounds>"},
        {"two roots", "<compounds/><compounds/>"},
        {"undeclared entity", "<compounds><compound name=\"&nope;\"/></compounds>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A try block instead of EXPECT_THROW, because the message is checked too. An exception of
        // another type would escape the catch and fail the test.
        try {
            ImportText(c.xml);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            // rfind with position 0 can match only at the very start, so the result 0 means that
            // the message begins with this text. What follows it is free to differ from case to
            // case.
            EXPECT_EQ(std::string(e.what()).rfind("The compound document is not well-formed XML", 0), 0u) << e.what();
        }
    }
}

// A document with a type declaration is refused outright, before any entity could matter. The
// first text points an entity at a file; the second nests them so that &c; would grow to 10 * 10 *
// 10 = 1000 characters.
TEST(CompoundImporterTest, EntitiesAreNeverExpanded) {
    const testsupport::TempDir dir;
    const auto secret = dir.File("secret.txt");
    // The file has to exist with known content, or the search for that content in the error
    // message would prove nothing.
    ASSERT_TRUE(testsupport::WriteFileBytes(secret, "TOP-SECRET"));
    const std::string external = "<?xml version=\"1.0\"?>\n<!DOCTYPE compounds [<!ENTITY x SYSTEM \"file://" +
                                 secret.string() + "\">]>\n<compounds><compound name=\"A\">&x;</compound></compounds>";
    const std::string laughs =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE compounds [<!ENTITY a \"aaaaaaaaaa\">"
        "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]>\n"
        "<compounds><compound name=\"&c;\"/></compounds>";
    for (const std::string& xml : {external, laughs}) {
        try {
            const auto compounds = ImportText(xml);
            ADD_FAILURE() << "imported " << compounds.size() << " compounds";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()).find("TOP-SECRET"), std::string::npos);
            EXPECT_NE(std::string(e.what()).find("document type declaration"), std::string::npos) << e.what();
        }
    }
}
