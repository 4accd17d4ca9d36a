// System catalogue: global parameters, units, languages, modules, drawings, ...
#include "catalogue_fixture.h"

#include <aquadata/masterdatabase.h>

#include <gmock/gmock.h>

using cattest::CatalogueTest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// The lookup gives back the whole row, so the name is checked along with type and value. An
// unknown name is no error: it yields a record whose fields are empty.
TEST_F(CatalogueTest, GlobalParametersAndBuildNumber) {
    const auto setup = MasterDatabase::GetGlobalParameter("delv.url2.dlsetup");
    EXPECT_EQ(setup.pname, "delv.url2.dlsetup");
    EXPECT_EQ(setup.ptype, "string");
    EXPECT_EQ(setup.pvalue, "https://downloads.example.invalid/setup");
    EXPECT_EQ(MasterDatabase::GetGlobalParameter("dup.param").pvalue, "first") << "first row counts";
    const auto none = MasterDatabase::GetGlobalParameter("no.such.param");
    // Joining the three fields checks them together: the result is empty only if every one of them
    // is.
    EXPECT_EQ(none.pname + none.ptype + none.pvalue, "");
    // 12345678901234 is far above the 32-bit limit of 4294967295, so this check fails if the build
    // number passes through a 32-bit integer on its way.
    EXPECT_EQ(MasterDatabase::GetBuildNumber(), 12345678901234ULL);
}

// GetUnits takes three patterns, for system, unit id and unit, and a row must fit all of them; "%"
// leaves a part open.
TEST_F(CatalogueTest, UnitsByPatterns) {
    struct Case {
        const char* name;
        std::string system, id, unit;
        std::vector<std::string> expected;
    };
    // The expected lists are compared as vectors, so they fix the order as well as the content.
    // "SI" keeps m3/h and °C from the full list in the same sequence.
    const Case cases[] = {
        {"all, by unit id", "%", "%", "%", {"m3/h", "gpm", "°C", "°F"}},
        {"one system", "SI", "%", "%", {"m3/h", "°C"}},
        {"ASCII case ignored", "si", "temp", "%", {"°C"}},
        {"unit pattern", "%", "%", "g%", {"gpm"}},
        {"no match", "XX", "%", "%", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> units;
        for (const auto& u : MasterDatabase::GetUnits(c.system, c.id, c.unit)) units.push_back(u.unit);
        EXPECT_EQ(units, c.expected);
    }
    // at(0) throws on an empty result, so a missing row ends the test with a clear failure instead
    // of reading past the vector.
    const auto f = MasterDatabase::GetUnits("US", "TEMP", "%").at(0);
    EXPECT_EQ(f.utsid, "US");
    EXPECT_EQ(f.unitid, "TEMP");
    // Factor and summand turn the SI value into the US one: 100 °C gives 100 * 1.8 + 32 = 212 °F.
    EXPECT_DOUBLE_EQ(f.factor, 1.8);
    EXPECT_DOUBLE_EQ(f.summand, 32.0);
    EXPECT_EQ(f.unitxml, "<unit/>");
    ASSERT_EQ(MasterDatabase::GetUnitSystems().size(), 2u);
    EXPECT_EQ(MasterDatabase::GetUnitSystems()[1].label, "US customary");
}

TEST_F(CatalogueTest, LanguagesAndLocales) {
    const auto languages = MasterDatabase::GetAvailableLanguages();
    // The size must be asserted, not just expected, because the lines below index element 1.
    ASSERT_EQ(languages.size(), 2u);
    EXPECT_EQ(languages[1].l_short, "de");
    EXPECT_EQ(languages[1].lcid, "de_DE");
    EXPECT_EQ(languages[1].name_english, "German");
    EXPECT_EQ(languages[1].dir, "ltr");
    EXPECT_EQ(MasterDatabase::GetLanguage("de"), "Deutsch");
    EXPECT_EQ(MasterDatabase::GetLanguage("xx"), "");

    std::vector<std::string> all;
    for (const auto& l : MasterDatabase::GetLocales("%")) all.push_back(l.lcid);
    // ElementsAre demands this order too, so the list has to come back sorted.
    EXPECT_THAT(all, ElementsAre("de_DE", "en_GB", "en_US"));
    // The argument is a pattern here as well, and a full locale id has to select its one row.
    // "en%" further down finds two, en_GB and en_US.
    const auto us = MasterDatabase::GetLocales("en_US");
    ASSERT_EQ(us.size(), 1u);
    EXPECT_EQ(us[0].lversion, 2);
    EXPECT_EQ(us[0].selectable, "Y");
    EXPECT_EQ(us[0].printable, "Y");
    EXPECT_EQ(us[0].direction, "ltr");
    EXPECT_EQ(us[0].fonttype, "ttf");
    EXPECT_EQ(us[0].fontfamily, "DejaVu Sans");
    EXPECT_EQ(us[0].name_english, "English (US)");
    EXPECT_EQ(us[0].name_native, "English (US)");
    EXPECT_EQ(MasterDatabase::GetLocales("en%").size(), 2u);
    EXPECT_THAT(MasterDatabase::GetLocales("fr%"), IsEmpty());
}

// The country list must come in the order shown, while the single lookup maps a code to its name
// and gives an empty string for an unknown code.
TEST_F(CatalogueTest, CountriesAndCurrencies) {
    std::vector<std::string> codes;
    for (const auto& c : MasterDatabase::GetCountries()) codes.push_back(c.cc2);
    EXPECT_THAT(codes, ElementsAre("AT", "DE", "FR"));
    EXPECT_EQ(MasterDatabase::GetCountry("DE"), "Germany");
    EXPECT_EQ(MasterDatabase::GetCountry("XX"), "");
    const auto currencies = MasterDatabase::GetCurrencies();
    ASSERT_EQ(currencies.size(), 2u);
    EXPECT_EQ(currencies[0].currency, "EUR");
    EXPECT_EQ(currencies[0].name, "Euro");
}

TEST_F(CatalogueTest, ModulesAndTheirDescriptions) {
    // The flag true limits the list to selectable modules. With false the list grows from two to
    // three, and AX, absent from the first list, moves to the front.
    const auto selectable = MasterDatabase::GetModules(true);
    ASSERT_EQ(selectable.size(), 2u) << "a repeated row comes once";
    EXPECT_EQ(selectable[0].mtype, "IX");
    EXPECT_EQ(selectable[0].mfile, "modix");
    EXPECT_EQ(selectable[0].selectable, "Y");
    EXPECT_EQ(selectable[0].description, "Ion exchange");
    EXPECT_EQ(selectable[1].mtype, "RO");
    const auto all = MasterDatabase::GetModules(false);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].mtype, "AX");

    const auto ro = MasterDatabase::GetModuleDescription("RO");
    EXPECT_EQ(ro.shorthandle, "RO");
    EXPECT_EQ(ro.description, "Reverse osmosis");
    // IX has a description in the module list above, yet the single lookup leaves it empty: it
    // accepts a result only when exactly one row matches, and does not pick one of several.
    for (const char* mtype : {"IX", "XX"}) {
        SCOPED_TRACE(mtype); // two rows or none: both empty
        const auto d = MasterDatabase::GetModuleDescription(mtype);
        EXPECT_EQ(d.shorthandle + d.description, "");
    }
}

TEST_F(CatalogueTest, MessagesScriptsChecksumsAndAttributes) {
    EXPECT_EQ(MasterDatabase::GetMessageText("RO", 2), "Recovery too low");
    // The same message number under another module finds nothing, so module and number together
    // form the key.
    EXPECT_EQ(MasterDatabase::GetMessageText("IX", 2), "");
    EXPECT_EQ(MasterDatabase::GetScript("init"), "select 1;");
    EXPECT_EQ(MasterDatabase::GetScript("none"), "");

    std::vector<std::string> files;
    for (const auto& c : MasterDatabase::GetChecksums("RO", "%")) files.push_back(c.filename);
    // The order of the files is left open here, unlike in the tests that use ElementsAre.
    EXPECT_THAT(files, UnorderedElementsAre("ro.xsl", "ro.png"));
    // The second argument filters by file group. With "%" as module the search runs across
    // modules.
    const auto xslt = MasterDatabase::GetChecksums("%", "xslt");
    ASSERT_EQ(xslt.size(), 2u);
    EXPECT_EQ(MasterDatabase::GetChecksums("IX", "%").at(0).checksum, "00112233445566778899aabbccddeeff");
    EXPECT_EQ(MasterDatabase::GetChecksums("IX", "%").at(0).filegroup, "xslt");
    EXPECT_THAT(MasterDatabase::GetChecksums("XX", "%"), IsEmpty());

    const auto feed = MasterDatabase::GetAttributes("RO", "Feed");
    ASSERT_EQ(feed.size(), 2u);
    EXPECT_EQ(feed[0].mtype, "RO");
    EXPECT_EQ(feed[0].vclass, "Feed");
    EXPECT_EQ(feed[0].vname, "temp");
    EXPECT_EQ(feed[0].vtype, "double");
    EXPECT_EQ(feed[0].vunit, "°C");
    EXPECT_EQ(feed[0].vdefault, "25");
    EXPECT_THAT(MasterDatabase::GetAttributes("RO", "%"), IsEmpty()) << "equality, not a pattern";
}

// The samples come back as raw bytes in a string, so an embedded zero and a byte above 127 must
// both survive the trip.
TEST_F(CatalogueTest, DefaultProjectSamplesEndWithOneZeroByte) {
    // The explicit length is needed because construction from a plain literal would stop at the
    // embedded zero after 9 characters. The count is 9 for the opening tag, 2 for the special
    // bytes and 10 for the closing tag, 21 in all. The hex escape ends at "<", which is no hex
    // digit.
    const std::string stored("<samples>\0\xAB</samples>", 21);
    const std::string samples = MasterDatabase::GetDefaultProjectSamples();
    // 21 stored bytes must come back as 22, the last being the added zero. Callers that need the
    // stored size have to subtract one.
    ASSERT_EQ(samples.size(), stored.size() + 1);
    EXPECT_EQ(samples.substr(0, stored.size()), stored);
    EXPECT_EQ(samples.back(), '\0');
}

// The module and picture select the file name, and the configuration ids select the text mappings.
// The two parts are independent, as the calls with no ids and with an unknown picture show.
TEST_F(CatalogueTest, GraphicInfoMapsTheGivenConfigurations) {
    const auto info = MasterDatabase::GetGraphicInfo("IX", "OVERVIEW", {"CFG_A", "CFG_B"});
    EXPECT_EQ(info.filename, "ix_overview.svg");
    ASSERT_EQ(info.mappings.size(), 3u);
    const auto& t1 = info.mappings[0];
    EXPECT_EQ(t1.textid, "t1");
    EXPECT_EQ(t1.type, "T_DETAIL");
    EXPECT_EQ(t1.value, "Feed/flow");
    EXPECT_EQ(t1.precision, 2);
    EXPECT_TRUE(t1.displayUnit);
    EXPECT_EQ(t1.liquid, 0);
    EXPECT_EQ(t1.step, 1);
    EXPECT_EQ(t1.filter, -1);
    EXPECT_FALSE(info.mappings[1].displayUnit);
    const auto& t3 = info.mappings[2];
    EXPECT_TRUE(t3.displayUnit) << "2 is not 0";
    EXPECT_EQ(t3.filter, 3);
    EXPECT_EQ(t3.compartment, 4);
    EXPECT_EQ(t3.component, 5);

    // An empty id list is valid input: the file name is still found and there are just no
    // mappings.
    const auto noIds = MasterDatabase::GetGraphicInfo("IX", "OVERVIEW", {});
    EXPECT_EQ(noIds.filename, "ix_overview.svg");
    EXPECT_THAT(noIds.mappings, IsEmpty());
    const auto unknown = MasterDatabase::GetGraphicInfo("IX", "NONE", {"CFG_A"});
    EXPECT_EQ(unknown.filename, "");
    EXPECT_THAT(unknown.mappings, IsEmpty());
    // Ids are bound: a quote is part of the id.
    const auto quoted = MasterDatabase::GetGraphicInfo("IX", "OVERVIEW", {"X'Y"});
    ASSERT_EQ(quoted.mappings.size(), 1u);
    EXPECT_EQ(quoted.mappings[0].textid, "t5");
}

// An id without a replacement is returned unchanged, so a caller can show the result without
// checking for an empty string.
TEST_F(CatalogueTest, DetailValueReplacementFallsBackToTheId) {
    EXPECT_EQ(MasterDatabase::GetDetailValueReplacement("TYPE_A"), "Type A");
    EXPECT_EQ(MasterDatabase::GetDetailValueReplacement("TYPE_Z"), "TYPE_Z");
}
