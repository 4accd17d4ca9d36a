/*
 * Exercises DetailList, which keeps DetailData under text keys such as "liquid/temperature",
 * through lookup, XML, clearing, copying and filling from the model catalogue. Details enter
 * through AddDetail, Load or LoadGroup and are read through the pointer from GetDetail, which is
 * null and leaves a log message when the key is missing. The fixture's recording logger collects
 * those messages, so an extra failed lookup in a test changes the counts checked after it. The
 * catalogue is global state, and the fixture resets it after each test.
 */
#include "model_fake_logger.h"
#include "model_fake_units.h"

#include <aquaproject/detail_list.h>

#include <gtest/gtest.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <stdexcept>

using namespace modeltest;

namespace {

wxString U8(const char8_t* s) { return wxString::FromUTF8(reinterpret_cast<const char*>(s)); }

// The value goes in as text and is parsed by the type: "1.5" with "double" is held as the number
// 1.5. The range flag is 0 and the default text empty.
DetailData Detail(const wxString& cls, const wxString& name, const wxString& type, const wxString& value,
                  const wxString& unit = wxString()) {
    return DetailData(cls, name, type, unit, value, 0, wxString());
}

// Parses an XML text and keeps the document alive for the test.
class Xml {
public:
    // gtest's ASSERT macros can't be used in a constructor, so the result is kept, and callers
    // check Ok() before they use Root().
    explicit Xml(const wxString& text) {
        wxStringInputStream in(text);
        m_ok = m_doc.Load(in);
    }
    bool Ok() const { return m_ok; }
    // The node belongs to the document, so the pointer is good only while this object lives.
    const wxXmlNode* Root() const { return m_doc.GetRoot(); }

private:
    wxXmlDocument m_doc;
    bool m_ok = false;
};

wxString ToXmlText(const DetailList& list) {
    wxXmlDocument doc;
    // The document takes ownership of the root in SetRoot and deletes it, so there is no delete
    // here.
    auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "details");
    doc.SetRoot(root);
    list.Save(root);
    wxStringOutputStream out;
    // Without indentation no whitespace is added between elements, and the tests can search the
    // text for a whole element.
    doc.Save(out, wxXML_NO_INDENTATION);
    return out.GetString();
}

class DetailListTest : public ::testing::Test {
protected:
    // Has to stay above m_ref, which is built from it: members are constructed in the order of
    // their declaration and destroyed in reverse.
    RecordingLogger m_logger;
    LoggerRef m_ref{m_logger};
    // A catalogue set by one test would otherwise be seen by the next. TearDown also runs after a
    // failed ASSERT has ended the test early.
    void TearDown() override { SetModelCatalogue(nullptr); }
};

TEST_F(DetailListTest, LookupsAndMissingKeyMessages) {
    DetailList list(m_ref);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_TRUE(list.AddDetail("liquid/ca.meql", Detail("liquid", "ca.meql", "double", "1.5")));
    // A second add under the same key is refused and the first detail stays, so the 9 must not
    // show up below.
    EXPECT_FALSE(list.AddDetail("liquid/ca.meql", Detail("liquid", "ca.meql", "double", "9")));
    EXPECT_EQ(list.Size(), 1u);
    EXPECT_EQ(list.GetDetail("liquid/ca.meql")->GetDoubleValue(), 1.5);
    EXPECT_TRUE(m_logger.calls.empty());

    // Keys are matched with case, unlike the element names in Load.
    EXPECT_EQ(list.GetDetail("LIQUID/CA.MEQL"), nullptr);
    // Takes the const overload of GetDetail, which has to log the same message as the other one.
    const DetailList& constList = list;
    EXPECT_EQ(constList.GetDetail("liquid/xyz"), nullptr);
    EXPECT_EQ(list.GetDetail("liquid/xyz"), nullptr);
    ASSERT_EQ(m_logger.calls.size(), 3u);
    EXPECT_EQ(m_logger.calls[0].message, "Detail: LIQUID/CA.MEQL doesn't exist.");
    EXPECT_EQ(m_logger.calls[1].message, "Detail: liquid/xyz doesn't exist.");
    EXPECT_EQ(m_logger.calls[2].message, "Detail: liquid/xyz doesn't exist.");
    // The message carries no source position: class and function are empty and the line is 0.
    EXPECT_TRUE(m_logger.calls[1].location.className.empty());
    EXPECT_TRUE(m_logger.calls[1].location.functionName.empty());
    EXPECT_EQ(m_logger.calls[1].location.line, 0);

    // A non-ASCII key reaches the logger intact under the "C" locale.
    EXPECT_EQ(list.GetDetail(U8(u8"liquid/t°C")), nullptr);
    EXPECT_EQ(m_logger.calls.back().message, reinterpret_cast<const char*>(u8"Detail: liquid/t°C doesn't exist."));

    // The pointer form copies, the key is taken as given.
    const DetailData d = Detail("x", "y", "long", "3");
    EXPECT_TRUE(list.AddDetail("other/key", &d));
    EXPECT_EQ(list.GetDetail("other/key")->GetName(), "y");
}

TEST_F(DetailListTest, KeysSortByCodePoint) {
    DetailList list(m_ref);
    // By code point, upper case comes before lower case (Z is 90, a is 97), so "Z/x" leads where a
    // dictionary order would put it last.
    for (const char* key : {"b/x", "Z/x", "a/x"}) list.AddDetail(key, Detail("c", "n", "long", "1"));
    std::vector<wxString> keys;
    for (const auto& [key, detail] : list) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<wxString>{"Z/x", "a/x", "b/x"}));
}

TEST_F(DetailListTest, XmlRoundTripKeepsEveryValue) {
    DetailList list(m_ref);
    list.AddDetail("project/tiny", Detail("project", "tiny", "double", "1.234567e-12", U8(u8"m³/h")));
    list.AddDetail("project/count", Detail("project", "count", "long", "-17"));
    list.AddDetail("project/flag", Detail("project", "flag", "bool", "true"));
    // Characters that XML 1.0 cannot carry (control codes but tab and line
    // ends, U+FFFF) are left out, so the document reads back.
    list.AddDetail("project/title", Detail("project", "title", "string",
                                           wxString("line\nnext\ttab") + wxUniChar(11) + "end" + wxUniChar(1) +
                                               wxUniChar(12) + wxUniChar(27) + wxUniChar(0xFFFF) + "!"));
    list.AddDetail("project/date", Detail("project", "date", "date", "2024-03-07"));
    DetailData flagged("project", "ranged", "double", "", "2.5", 1, "");
    list.AddDetail("project/ranged", flagged);
    // The name "?" makes this detail invalid, and Save leaves it out: seven details go in, six
    // come back.
    list.AddDetail("project/bad", Detail("project", "?", "double", "1"));

    const wxString text = ToXmlText(list);
    // Matches the whole element, so a change in the order of attributes shows, as does a missing
    // empty unit.
    EXPECT_NE(
        text.Find("<detail class=\"project\" name=\"count\" type=\"long\" unit=\"\" value=\"-17\" rangeflag=\"0\"/>"),
        wxNOT_FOUND);
    EXPECT_NE(text.Find("value=\"1.234567e-12\""), wxNOT_FOUND);
    EXPECT_EQ(text.Find("name=\"?\""), wxNOT_FOUND);
    EXPECT_EQ(text.Find(wxString(wxUniChar(11))), wxNOT_FOUND);

    Xml xml(text);
    ASSERT_TRUE(xml.Ok());
    DetailList back(m_ref);
    // Forgets what was logged so far, so that the count below covers Load alone.
    m_logger.calls.clear();
    EXPECT_TRUE(back.Load(xml.Root()));
    EXPECT_EQ(back.Size(), 6u);
    EXPECT_EQ(m_logger.calls.size(), 6u); // each inserted key is reported once
    EXPECT_EQ(back.GetDetail("project/tiny")->GetDoubleValue(), 1.234567e-12);
    EXPECT_EQ(back.GetDetail("project/tiny")->GetUnit(), U8(u8"m³/h"));
    EXPECT_EQ(back.GetDetail("project/count")->GetLongValue(), -17);
    EXPECT_TRUE(back.GetDetail("project/flag")->GetBoolValue());
    // An XML parser turns a plain tab or line feed inside an attribute into a blank. Both survive
    // here only because they are written as character references.
    EXPECT_EQ(back.GetDetail("project/title")->GetStringValue(), "line\nnext\ttabend!");
    EXPECT_EQ(back.GetDetail("project/date")->GetValueAsString(), "2024-03-07");
    EXPECT_EQ(back.GetDetail("project/ranged")->GetRangeFlag(), 1);
}

TEST_F(DetailListTest, LoadUpdatesKnownDetailsByTheirOwnType) {
    DetailList list(m_ref);
    DetailData count("step", "count", "long", "");
    // The XML has no attribute for this limit, so finding it after the load shows that the detail
    // was updated and not replaced.
    count.SetMaxValue(10L);
    list.AddDetail("step/count", count);
    list.AddDetail("step/flow", Detail("step", "flow", "double", "1", "m3/h"));
    list.AddDetail("step/name", Detail("step", "name", "string", "old"));
    list.AddDetail("step/range", Detail("step", "range", "double", "1"));
    list.AddDetail("step/later", Detail("step", "later", "double", "1"));

    // Elements are taken in document order and matched to details by class and name. Their own
    // names match in any case, so DETAIL and Detail count while "other" is skipped. The detail
    // named "?" ends the load with false, and the one behind it is never reached.
    Xml xml("<details>"
            "<detail class=\"step\" name=\"count\" type=\"double\" value=\"2.5\" rangeflag=\"1\"/>"
            "<DETAIL class=\"step\" name=\"flow\" type=\"double\" unit=\"gpm\" value=\"4.5\" rangeflag=\"-1\"/>"
            "<other class=\"step\" name=\"name\" type=\"string\" value=\"ignored\"/>"
            "<Detail class=\"step\" name=\"name\" value=\"no type\"/>"
            "<detail class=\"step\" name=\"range\" type=\"double\" value=\"3\" rangeflag=\"2\"/>"
            "<detail class=\"step\" name=\"?\" type=\"double\" value=\"7\"/>"
            "<detail class=\"step\" name=\"later\" type=\"double\" value=\"7\"/>"
            "</details>");
    ASSERT_TRUE(xml.Ok());
    // The failed parse of "2.5" as a long writes to the wxWidgets log. This silences it for the
    // scope and leaves m_logger alone.
    wxLogNull quiet;
    EXPECT_FALSE(list.Load(xml.Root()));
    // Updating known details reports nothing, in contrast to the keys inserted in the round trip.
    EXPECT_TRUE(m_logger.calls.empty());

    const DetailData* c = list.GetDetail("step/count");
    EXPECT_EQ(c->GetLongValue(), 0); // 2.5 is no whole number
    EXPECT_EQ(c->GetRangeFlag(), 1);
    EXPECT_EQ(c->GetMaxLong(), 10);
    EXPECT_EQ(c->GetType(), "long");
    const DetailData* f = list.GetDetail("step/flow");
    EXPECT_EQ(f->GetDoubleValue(), 4.5);
    // The unit in the element is neither taken over nor used to convert: 4.5 given as gpm becomes
    // 4.5 m3/h.
    EXPECT_EQ(f->GetUnit(), "m3/h");
    EXPECT_EQ(f->GetRangeFlag(), -1);
    // The element without a type leaves an empty text, neither the old value nor the one it
    // carries.
    EXPECT_EQ(list.GetDetail("step/name")->GetStringValue(), "");
    // The flag 2 isn't usable and leaves the 0 in place, but the value of the same element is
    // still taken.
    EXPECT_EQ(list.GetDetail("step/range")->GetRangeFlag(), 0);
    EXPECT_EQ(list.GetDetail("step/range")->GetDoubleValue(), 3.0);
    EXPECT_EQ(list.GetDetail("step/later")->GetDoubleValue(), 1.0); // after the invalid element

    EXPECT_FALSE(list.Load(nullptr));
}

TEST_F(DetailListTest, NumbersWithoutValueAreEmptyFields) {
    // NaN is written as an empty value and read back as NaN, into a new
    // detail and into a known one; infinities keep their sign.
    DetailList list(m_ref);
    DetailData none("r", "none", "double", "m");
    none.SetValue(std::numeric_limits<double>::quiet_NaN());
    list.AddDetail("r/none", none);
    DetailData down("r", "down", "double", "m");
    down.SetValue(-std::numeric_limits<double>::infinity());
    list.AddDetail("r/down", down);
    const wxString text = ToXmlText(list);
    EXPECT_NE(text.Find("name=\"none\" type=\"double\" unit=\"m\" value=\"\""), wxNOT_FOUND) << text;
    EXPECT_NE(text.Find("value=\"-inf\""), wxNOT_FOUND) << text;

    Xml xml(text);
    ASSERT_TRUE(xml.Ok());
    // The second round starts with details that hold 7, so a load that skipped the empty value
    // would leave a 7 behind.
    for (const bool known : {false, true}) {
        SCOPED_TRACE(known);
        DetailList back(m_ref);
        if (known) {
            back.AddDetail("r/none", Detail("r", "none", "double", "7"));
            back.AddDetail("r/down", Detail("r", "down", "double", "7"));
        }
        EXPECT_TRUE(back.Load(xml.Root()));
        // SetValueFromString reads an empty text as 0, so this NaN can't come from that parse;
        // Load has to treat an empty double value on its own.
        EXPECT_TRUE(std::isnan(back.GetDetail("r/none")->GetDoubleValue()));
        EXPECT_EQ(back.GetDetail("r/down")->GetDoubleValue(), -std::numeric_limits<double>::infinity());
    }
    // What documents written before said for the same numbers.
    Xml older("<details><detail class=\"r\" name=\"a\" type=\"double\" value=\"nan\"/>"
              "<detail class=\"r\" name=\"b\" type=\"double\" value=\"inf\"/></details>");
    ASSERT_TRUE(older.Ok());
    DetailList back(m_ref);
    EXPECT_TRUE(back.Load(older.Root()));
    EXPECT_TRUE(std::isnan(back.GetDetail("r/a")->GetDoubleValue()));
    EXPECT_EQ(back.GetDetail("r/b")->GetDoubleValue(), std::numeric_limits<double>::infinity());
}

TEST_F(DetailListTest, SaveOfADetailWhoseKindDisagreesThrows) {
    DetailList list(m_ref);
    DetailData d("c", "n", "string", "");
    // The type text says "string" but the detail holds a double. Save goes by the type, asks for a
    // string and lets the exception out.
    d.SetValue(2.5);
    list.AddDetail("c/n", d);
    wxXmlNode parent(wxXML_ELEMENT_NODE, "details");
    EXPECT_THROW(list.Save(&parent), DetailTypeError);
    // Without a parent nothing may happen at all: had Save gone on to the mismatched detail, it
    // would throw here too.
    list.Save(nullptr);
}

TEST_F(DetailListTest, ClearAndCopyValues) {
    DetailList list(m_ref);
    list.AddDetail("a/d", Detail("a", "d", "double", "2.5"));
    list.AddDetail("a/l", Detail("a", "l", "long", "7"));
    list.AddDetail("a/b", Detail("a", "b", "bool", "true"));
    list.AddDetail("a/s", Detail("a", "s", "string", "text"));
    list.AddDetail("a/t", Detail("a", "t", "date", "2001-02-03"));
    list.AddDetail("a/u", Detail("a", "u", "unknown", "x"));

    // Each clearing works on its own copy, since the filled list is still needed for CopyValues
    // further down.
    DetailList numeric = list;
    numeric.ClearNumericValues();
    EXPECT_EQ(numeric.GetDetail("a/d")->GetDoubleValue(), 0.0);
    EXPECT_EQ(numeric.GetDetail("a/l")->GetLongValue(), 0);
    // A bool counts as numeric and is set to false, while string and date keep their values.
    EXPECT_FALSE(numeric.GetDetail("a/b")->GetBoolValue());
    EXPECT_EQ(numeric.GetDetail("a/s")->GetStringValue(), "text");
    EXPECT_EQ(numeric.GetDetail("a/t")->GetValueAsString(), "2001-02-03");

    DetailList all = list;
    all.ClearValues();
    EXPECT_EQ(all.GetDetail("a/s")->GetStringValue(), "");
    // A date detail has no empty value: as with an empty text, clearing it gives the current date.
    EXPECT_EQ(all.GetDetail("a/t")->GetValueAsString(), wxDateTime::Now().FormatISODate());

    DetailList source(m_ref);
    // Shares its key with a detail of the list but differs in type, unit, flag and limit, to show
    // that CopyValues replaces the whole detail and not just the number.
    DetailData other("a", "d", "long", "kPa", "5", -1, "");
    other.SetMinValue(1L);
    source.AddDetail("a/d", other);
    source.AddDetail("a/new", Detail("a", "new", "long", "1"));
    list.CopyValues(source);
    const DetailData* d = list.GetDetail("a/d");
    EXPECT_EQ(d->GetType(), "long");
    EXPECT_EQ(d->GetUnit(), "kPa");
    EXPECT_EQ(d->GetLongValue(), 5);
    EXPECT_EQ(d->GetMinLong(), 1);
    EXPECT_EQ(d->GetRangeFlag(), -1);
    // "a/new" exists only in the source and isn't added, so the list keeps its six details.
    EXPECT_EQ(list.Size(), 6u);
}

TEST_F(DetailListTest, AssignmentKeepsTheTargetsLogger) {
    RecordingLogger otherLogger;
    DetailList source{LoggerRef(otherLogger)};
    source.AddDetail("a/b", Detail("a", "b", "long", "1"));
    DetailList target(m_ref);
    // Assignment brings the details over but leaves the target reporting to its own logger. A list
    // built by copy or move, as below, takes the logger of its source.
    target = source;
    EXPECT_EQ(target.Size(), 1u);
    // The lookup is made only for its message, which tells which logger the list uses.
    target.GetDetail("a/missing");
    EXPECT_EQ(m_logger.calls.size(), 1u);
    EXPECT_TRUE(otherLogger.calls.empty());

    DetailList copy(source);
    copy.GetDetail("a/missing");
    EXPECT_EQ(otherLogger.calls.size(), 1u);
    DetailList moved(std::move(copy));
    moved.GetDetail("a/missing");
    // The second message comes from the moved list; the first was logged through the copy it was
    // made from.
    EXPECT_EQ(otherLogger.calls.size(), 2u);
    EXPECT_EQ(moved.Size(), 1u);
}

TEST_F(DetailListTest, LoadGroupAddsCatalogueDefaultsOnce) {
    struct Attributes : ModelCatalogue {
        // Mutable because GetAttributes is const and still has to count its calls.
        mutable int queries = 0;
        std::vector<AttributeRow> GetAttributes(const std::string& mtype, const std::string& cls) const override {
            ++queries;
            EXPECT_EQ(mtype, "BASE");
            EXPECT_EQ(cls, "liquid");
            // The rows with an empty class, an empty name or the name "?" are passed over, and
            // "ca.meql" is in the list already. Two of the six rows are added, which takes the
            // size from 1 to 3.
            return {
                {"BASE", "liquid", "temperature", "double", reinterpret_cast<const char*>(u8"°C"), "25.5"},
                {"BASE", "liquid", "ca.meql", "double", "meq/l", "0"},
                {"BASE", "liquid", "", "double", "", "1"},
                {"BASE", "", "nameless", "double", "", "1"},
                {"BASE", "liquid", "?", "double", "", "1"},
                {"BASE", "liquid", "analysis.type", "long", "", "2"},
            };
        }
    };
    // Held by its own type, so that the query count can still be read once the catalogue is in
    // use.
    const auto catalogue = std::make_shared<Attributes>();
    SetModelCatalogue(catalogue);
    DetailList list(m_ref);
    list.AddDetail("liquid/ca.meql", Detail("liquid", "ca.meql", "double", "4"));
    list.LoadGroup("BASE", "liquid");
    EXPECT_EQ(list.Size(), 3u);
    const DetailData* t = list.GetDetail("liquid/temperature");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetUnit(), U8(u8"°C"));
    EXPECT_EQ(t->GetDoubleValue(), 25.5);
    // The reset shows that the catalogue's text became the default as well as the value. It runs
    // on a copy to leave the list as it was for the comparison below.
    DetailData reset = *t;
    reset.SetValue(1.0);
    reset.ResetToDefault();
    EXPECT_EQ(reset.GetDoubleValue(), 25.5);
    EXPECT_EQ(list.GetDetail("liquid/ca.meql")->GetDoubleValue(), 4.0);
    EXPECT_EQ(list.GetDetail("liquid/analysis.type")->GetLongValue(), 2);

    // The second call asks the catalogue again, hence two queries, but finds nothing to add.
    // Comparing the saved text checks all the written attributes at once.
    const wxString before = ToXmlText(list);
    list.LoadGroup("BASE", "liquid");
    EXPECT_EQ(ToXmlText(list), before);
    EXPECT_EQ(catalogue->queries, 2);
    EXPECT_TRUE(m_logger.calls.empty());

    // Known keys don't spare the query: the list already holds these details, and the catalogue's
    // failure still comes out of LoadGroup.
    SetModelCatalogue(std::make_shared<modeltest::DisconnectedCatalogue>());
    EXPECT_THROW(list.LoadGroup("BASE", "liquid"), std::logic_error);
}

TEST_F(DetailListTest, StreamOutput) {
    DetailList list(m_ref);
    list.AddDetail("a/d", Detail("a", "d", "double", "2.5"));
    list.AddDetail("a/l", Detail("a", "l", "long", "7"));
    list.AddDetail("a/s", Detail("a", "s", "string", "text"));
    std::ostringstream out;
    out << list;
    EXPECT_EQ(out.str(), "a/d: 2.5\na/l: \na/s: text\n");
}

} // namespace
