// Throughput of the common utilities against the command-line tools doing the
// same work on the same bytes: checksum vs `openssl md5`, zip of a project-like
// XML vs `zip -6`, an XSLT run vs `xsltproc`. Compare bytes_per_second (or
// real time) of each pair.
#include <aquacommon/checksum.h>
#include <aquacommon/save_to_zip.h>
#include <aquacommon/xslt_transformer.h>

#include "bench_main.h"

#include <benchmark/benchmark.h>
#include <testsupport/paths.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <fmt/format.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>
#include <wx/xml/xml.h>

namespace {

// One folder for all benchmarks of the run, created on first use. Input files written by one call
// are found again by the next.
testsupport::TempDir& Dir() {
    static testsupport::TempDir dir;
    return dir;
}

// Runs a command and ends the program when it fails, since the time of a failed tool would pass
// for a fast result. std::exit still destroys static objects such as the folder of Dir().
void Shell(const std::string& command) {
    // Starts as a failure, so a status that is never filled in is not taken for success.
    int status = -1;
    testsupport::RunCommand(command, &status);
    if (status != 0) {
        fmt::print(stderr, "command failed: {}\n", command);
        std::exit(1);
    }
}

// Project-like XML: detail elements with names, units and numeric values.
std::string ProjectXml(size_t targetBytes) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<delvaris version=\"6\">\n<project id=\"1\">\n";
    unsigned i = 0;
    // The size is checked only between whole details elements, so the text ends somewhat above the
    // target but is always well formed.
    while (xml.size() < targetBytes) {
        // The counter grows by 8 per element, so five elements in a row share a group: 0 to 32
        // give g0, 40 gives g1.
        xml += fmt::format("  <details group=\"g{}\">\n", i / 40);
        for (int k = 0; k < 8; ++k, ++i) {
            // For i = 1 the value is 12.5 + 37 / 7, written as 17.7857, with max 1001 and the text
            // calc. Values run from 12.5 to about 155.2, on both sides of a tenth of max, so the
            // stylesheet's "high" test goes both ways.
            xml += fmt::format("    <detail name=\"Flow{}_{}\" unit=\"m\xC2\xB3/h\" value=\"{:.6g}\" min=\"0\" "
                               "max=\"{}\" type=\"double\">{}</detail>\n",
                               i, k, 12.5 + (i * 37 % 1000) / 7.0, 1000 + i % 97, i % 3 ? "calc" : "input");
        }
        xml += "  </details>\n";
    }
    xml += "</project>\n</delvaris>\n";
    return xml;
}

const std::string& Bytes100MB() {
    static const std::string bytes = [] {
        std::string b(100u << 20, '\0');
        unsigned x = 12345;
        for (char& c : b) {
            // Unsigned arithmetic wraps modulo 2^32, which the generator relies on. The top byte
            // is taken because the low bits of such a generator repeat after short periods.
            x = x * 1103515245u + 12345u;
            c = static_cast<char>(x >> 24);
        }
        return b;
    }();
    return bytes;
}

// An existing file is kept without comparing its contents, so a name must always go with the same
// bytes. Repeated calls of a benchmark then skip the writing.
std::filesystem::path WriteOnce(const std::string& name, const std::string& bytes) {
    const auto path = Dir().File(name);
    if (!std::filesystem::exists(path)) testsupport::WriteFileBytes(path, bytes);
    return path;
}

void BM_Checksum100MB(benchmark::State& state) {
    const std::string& bytes = Bytes100MB();
    const auto calculator = ChecksumCalculator::MakeChecksumCalculator(ChecksumCalculator::MD5);
    for (auto _ : state) {
        // A calculation reads the stream to its end, so each pass needs a new one. It reads
        // directly from the shared bytes without copying them.
        wxMemoryInputStream stream(bytes.data(), bytes.size());
        benchmark::DoNotOptimize(calculator->CalculateChecksum(stream));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
// Wall time is used because the work of the command-line tools happens in child processes, which
// this process's CPU time leaves out. Both sides of a pair are measured the same way.
BENCHMARK(BM_Checksum100MB)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

void BM_OpensslMd5_100MB(benchmark::State& state) {
    const auto file = WriteOnce("random.bin", Bytes100MB());
    // The time includes starting the shell and the tool and reading the file, which the in-process
    // run does not have.
    for (auto _ : state) Shell("openssl md5 '" + file.string() + "' > /dev/null");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Bytes100MB().size()));
}
BENCHMARK(BM_OpensslMd5_100MB)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

// Both zip benchmarks take this one text, so their times and zip_bytes refer to the same input.
const std::string& ProjectXml50MB() {
    static const std::string xml = ProjectXml(50u << 20);
    return xml;
}

void BM_SaveToZip50MB(benchmark::State& state) {
    const std::string& xml = ProjectXml50MB();
    wxMemoryOutputStream project;
    // The text is copied into the stream before the loop, so only compressing and writing the
    // archive is timed.
    project.Write(xml.data(), xml.size());
    const auto target = Dir().File("ours.zip");
    for (auto _ : state) {
        SaveToZip writer(project, wxS("project"), wxString());
        wxFileOutputStream out(target.string());
        // Closing is checked as well, so an archive that could not be finished does not count as a
        // result.
        if (!writer.Save(out) || !out.Close()) state.SkipWithError("Save failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * xml.size()));
    state.counters["zip_bytes"] = static_cast<double>(std::filesystem::file_size(target));
}
BENCHMARK(BM_SaveToZip50MB)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

void BM_ZipCli50MB(benchmark::State& state) {
    const auto file = WriteOnce("project1.dat", ProjectXml50MB());
    const auto target = Dir().File("cli.zip");
    for (auto _ : state) {
        // zip updates an archive that already exists, so the old one is removed to make each pass
        // build a new file. On the first pass there is nothing to remove, which is no error.
        std::filesystem::remove(target);
        // Changing into the folder first lets the archive store the bare file name instead of a
        // full path.
        Shell("cd '" + Dir().Path().string() + "' && zip -q -6 cli.zip project1.dat");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * ProjectXml50MB().size()));
    state.counters["zip_bytes"] = static_cast<double>(std::filesystem::file_size(target));
}
BENCHMARK(BM_ZipCli50MB)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

// A report-like stylesheet: parameters, a filter per page, number formatting
// with the decimal separator, attribute value templates.
const char* const kReportSheet = R"XSL(<?xml version="1.0" encoding="UTF-8"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="xml" encoding="UTF-8"/>
  <xsl:param name="unitsystem" select="'SI'"/>
  <xsl:param name="decsep" select="'.'"/>
  <xsl:param name="pagelist" select="-1"/>
  <xsl:template match="/">
    <report unitsystem="{$unitsystem}" page="{$pagelist}">
      <xsl:apply-templates select="delvaris/project/details"/>
    </report>
  </xsl:template>
  <xsl:template match="details">
    <table title="{@group}">
      <xsl:for-each select="detail[@type='double']">
        <row>
          <cell align="left" border="L"><xsl:value-of select="@name"/></cell>
          <cell align="right"><xsl:value-of select="translate(format-number(@value, '0.00'), '.', $decsep)"/></cell>
          <cell><xsl:value-of select="@unit"/></cell>
          <xsl:if test="@value &gt; @max div 10"><cell border="LR">high</cell></xsl:if>
        </row>
      </xsl:for-each>
    </table>
  </xsl:template>
</xsl:stylesheet>
)XSL";

// Input of the XSLT pair: the text for the in-process run and for the byte counts, the same text
// as a file for xsltproc, and the stylesheet both use.
struct XsltFiles {
    std::string xml;
    std::filesystem::path xmlPath;
    std::filesystem::path sheet;
};

const XsltFiles& Xslt() {
    static const XsltFiles files = [] {
        XsltFiles f;
        f.xml = ProjectXml(1u << 20);
        f.xmlPath = WriteOnce("project.xml", f.xml);
        f.sheet = WriteOnce("report.xsl", kReportSheet);
        return f;
    }();
    return files;
}

void BM_XsltTransform1MB(benchmark::State& state) {
    const XsltFiles& f = Xslt();
    const wxString xml = wxString::FromUTF8(f.xml);
    const wxString sheet = wxString::FromUTF8(f.sheet.string());
    for (auto _ : state) {
        XsltInMemoryTransformer transformer;
        // The caller owns the returned tree, so it is freed within the timed pass. The arguments
        // match those given to xsltproc: SI, a decimal comma and page list -1.
        std::unique_ptr<wxXmlNode> root(transformer.Transform(xml, sheet, wxS("SI"), wxS(","), -1));
        benchmark::DoNotOptimize(root.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.xml.size()));
}
BENCHMARK(BM_XsltTransform1MB)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

void BM_Xsltproc1MB(benchmark::State& state) {
    const XsltFiles& f = Xslt();
    // stringparam passes its text literally, while param evaluates it as an XPath expression,
    // which makes -1 a number.
    for (auto _ : state)
        Shell("xsltproc --stringparam unitsystem SI --stringparam decsep , --param pagelist -1 '" + f.sheet.string() +
              "' '" + f.xmlPath.string() + "' > /dev/null");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.xml.size()));
}
BENCHMARK(BM_Xsltproc1MB)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

} // namespace

int main(int argc, char** argv) { return bench::RunWithToolkit(argc, argv); }
