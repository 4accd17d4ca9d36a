// Currency rates from the rates document of a loopback HTTPS site: rates
// against the euro stored together, and every document that gives no usable
// data reported as a failure with nothing stored.
#include "network_site_support.h"

#include <aquadata/projectdatabase.h>
#include <aquaproject/cryptor.h>

#include <gtest/gtest.h>
#include <log_capture.h>

namespace {

using nettest::Utf8;

std::string Row(const std::string& code, const std::string& rate) {
    return "<UN_OPERATIONAL_RATES><f_curr_code>" + code + "</f_curr_code><rate>" + rate +
           "</rate></UN_OPERATIONAL_RATES>";
}

std::string Dataset(const std::string& rows) {
    return "<?xml version=\"1.0\"?><UN_OPERATIONAL_RATES_DATASET>" + rows + "</UN_OPERATIONAL_RATES_DATASET>";
}

class CurrencyTest : public nettest::SiteTest {
protected:
    std::string Errors(const testsupport::LogCapture& log) const {
        std::string all;
        for (const wxString& m : log.Messages()) all += Utf8(m) + "\n";
        return all;
    }
};

TEST_F(CurrencyTest, RatesAreStoredAgainstTheEuro) {
    ProjectDatabase::SetConversionRate("JPY", 150.0); // not in the document: kept
    Serve("rates.xml", Dataset(Row("USD", "1") +
                               "<UN_OPERATIONAL_RATES><rate>0.88</rate><f_curr_code>XXX</f_curr_code>"
                               "</UN_OPERATIONAL_RATES>" + // a rate before its code has no code
                               Row("EUR", "0.92 ") +
                               Row("CHF", "0.88") + Row("GBP", "1,234.5") + Row("SEK", "2,5") + Row("NOK", "") +
                               Row("DKK", "-1") + "<OTHER><f_curr_code>PLN</f_curr_code><rate>4</rate></OTHER>"));
    testsupport::LogCapture log;
    EXPECT_TRUE(Network::UpdateCurrencyConversionRates(nullptr)) << Errors(log);
    EXPECT_NEAR(ProjectDatabase::GetConversionRate("EUR"), 1.0, 1e-12);
    EXPECT_NEAR(ProjectDatabase::GetConversionRate("USD"), 1.0 / 0.92, 1e-12);
    EXPECT_NEAR(ProjectDatabase::GetConversionRate("CHF"), 0.88 / 0.92, 1e-12);
    EXPECT_NEAR(ProjectDatabase::GetConversionRate("GBP"), 1234.5 / 0.92, 1e-9) << "grouping commas are dropped";
    // "2,5" is no number (a comma between digits that are no group of three):
    // skipped, not read as 25. Empty and negative rates are skipped too.
    for (const char* skipped : {"SEK", "NOK", "DKK", "PLN", "XXX"}) {
        SCOPED_TRACE(skipped);
        EXPECT_EQ(ProjectDatabase::GetConversionRate(skipped), 1.0);
    }
    EXPECT_EQ(ProjectDatabase::GetConversionRate("JPY"), 150.0);
}

// Every answer without usable data fails, stores nothing and names the
// reason; the host then never reports "Conversion rates have been updated
// successfully.".
TEST_F(CurrencyTest, NoUsableDataIsAFailure) {
    struct Case {
        const char* name;
        std::string body;
        int status;
        std::string message;
    } cases[] = {
        {"not XML", "rates: none", 200, "Invalid data received from currency server."},
        {"truncated", Dataset(Row("EUR", "0.92")).substr(0, 60), 200, "Invalid data received from currency server."},
        {"other root", "<RATES>" + Row("EUR", "0.92") + "</RATES>", 200,
         "Not well formed response from currency server."},
        {"root in other case", "<un_operational_rates_dataset/>", 200,
         "Not well formed response from currency server."},
        {"no euro", Dataset(Row("CHF", "0.88")), 200, "No usable euro rate received from currency server."},
        {"euro in lower case", Dataset(Row("eur", "0.92") + Row("CHF", "0.88")), 200,
         "No usable euro rate received from currency server."},
        {"euro rate zero", Dataset(Row("EUR", "0") + Row("CHF", "0.88")), 200,
         "No usable euro rate received from currency server."},
        {"euro rate unreadable", Dataset(Row("EUR", "n/a") + Row("CHF", "0.88")), 200,
         "No usable euro rate received from currency server."},
        {"empty dataset", Dataset(""), 200, "No usable euro rate received from currency server."},
        // Each rate is a number, but turned into a rate against the euro one
        // overflows to infinity or underflows to 0.
        {"rate overflows against the euro", Dataset(Row("EUR", "1e-300") + Row("CHF", "0.88") + Row("USD", "1e300")),
         200, "Unusable conversion rate received from currency server."},
        {"rate underflows against the euro", Dataset(Row("EUR", "1e300") + Row("CHF", "1e-300")), 200,
         "Unusable conversion rate received from currency server."},
        {"server error", Dataset(Row("EUR", "0.92")), 500, "Failed to connect to the currency server. (500)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectDatabase::SetConversionRate("CHF", 0.5);
        ProjectDatabase::SetConversionRate("EUR", 1.0);
        std::filesystem::remove(s->site / "rates.xml.status");
        Serve("rates.xml", c.body, c.status);
        testsupport::LogCapture log;
        wxString error;
        EXPECT_FALSE(Network::UpdateCurrencyConversionRates(&error));
        EXPECT_TRUE(error.empty()) << "the error text belongs to the connection test";
        EXPECT_EQ(Errors(log), c.message + "\n");
        EXPECT_EQ(ProjectDatabase::GetConversionRate("CHF"), 0.5);
    }
}

// The euro factor comes from the first euro row; a second one is an ordinary
// row and is stored with that factor.
TEST_F(CurrencyTest, FirstEuroRowGivesTheFactor) {
    Serve("rates.xml", Dataset(Row("EUR", "0.5") + Row("CHF", "1") + Row("EUR", "0.25")));
    EXPECT_TRUE(Network::UpdateCurrencyConversionRates(nullptr));
    EXPECT_NEAR(ProjectDatabase::GetConversionRate("CHF"), 2.0, 1e-12);
    EXPECT_NEAR(ProjectDatabase::GetConversionRate("EUR"), 0.5, 1e-12);
}

// No answer at all clears the verified connection, so the next request tests
// the connection again.
TEST_F(CurrencyTest, NoAnswerClearsTheVerifiedConnection) {
    NetworkSiteSettings sites = Network::GetSiteSettings();
    sites.currencyRatesUrl =
        wxString::FromUTF8("https://localhost:" + std::to_string(testsupport::UnusedLoopbackPort()) + "/x");
    Network::SetSiteSettings(sites);
    testsupport::LogCapture log;
    EXPECT_FALSE(Network::UpdateCurrencyConversionRates(nullptr));
    EXPECT_EQ(Errors(log), "Failed to connect to the currency server. (0)\n");
    const long before = SiteRequests();
    EXPECT_FALSE(Network::UpdateCurrencyConversionRates(nullptr));
    EXPECT_EQ(SiteRequests(), before + 2) << "the connection was tested again";
}

// The HTTPS request takes the stored HTTPS proxy; with "proxy.protocol.all"
// off and no HTTPS proxy it goes direct although the HTTP proxy is on.
TEST_F(CurrencyTest, HttpsRequestTakesTheHttpsProxySetting) {
    Serve("rates.xml", Dataset(Row("EUR", "0.92") + Row("CHF", "0.88")));
    Network::SetConnectionVerified(true);
    StoreProxy({{"proxy.use", "true"},
                {"proxy.server.http", "127.0.0.1"},
                {"proxy.port.http", Port(s->proxy)},
                {"proxy.protocol.all", "false"}});
    const std::string logBefore = s->proxy.Log();
    EXPECT_TRUE(Network::UpdateCurrencyConversionRates(nullptr));
    EXPECT_EQ(s->proxy.Log(), logBefore) << "went direct";

    StoreProxy({{"proxy.server.https", "127.0.0.1"},
                {"proxy.port.https", Port(s->authProxy)},
                {"proxy.auth", "true"},
                {"proxy.user", nettest::kProxyUser},
                {"proxy.pswd", Cryptor::EncryptString(nettest::kProxyPassword)}});
    const std::string authBefore = s->authProxy.Log();
    EXPECT_TRUE(Network::UpdateCurrencyConversionRates(nullptr));
    EXPECT_NE(s->authProxy.Log(), authBefore) << "through the HTTPS proxy with the login";
}

} // namespace
