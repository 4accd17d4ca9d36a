// The compound exchange file as the import dialog reads it: the archive of
// compound documents with their checksum entries, then each document's
// compounds with their formulas parsed, and written out again. An input
// that is no zip archive is taken as a compound document and packed with a
// correct checksum, so the document reader is reached on every run. An
// input is charged its bytes and the bytes its archive's entries inflate
// to, as far as the reader takes them in: a small archive of a large
// document is judged by the document.
#include "fuzz_support.h"
#include "periodic_table.h"

#include <aquagui/compounds/compound_file.h>
#include <aquaproject/chemistry/compounds_importer.h>
#include <aquashared/compound.h>

#include <wx/mstream.h>
#include <wx/xml/xml.h>
#include <wx/zipstrm.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace aquagui::compounds;

namespace {

// What the archive's entries inflate to, at most what the reader takes in.
std::size_t InflatedBytes(const std::string& archive) {
    constexpr std::size_t kMostRead = kMaxDataBytes + kMaxEntries * kMaxChecksumBytes;
    wxMemoryInputStream in(archive.data(), archive.size());
    wxZipInputStream zip(in);
    std::size_t total = 0;
    static char buffer[16384];
    for (std::unique_ptr<wxZipEntry> entry(zip.GetNextEntry()); entry && total < kMostRead;
         entry.reset(zip.GetNextEntry())) {
        while (total < kMostRead && zip.Read(buffer, sizeof buffer).LastRead() > 0) total += zip.LastRead();
    }
    return std::min(total, kMostRead);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::StartToolkit();
    // Measured under the fuzz build, first input of a process: the seeds
    // 16-24 ms; a document of 5,800 compounds (1 MiB, the reader's bound), as
    // it is and packed into a file of 5 KB, 1.1-1.2 s, at most 1.2 us a unit;
    // a compound of a 1 MB formula 0.22-0.27 s. A damaged archive of 231
    // bytes takes the zip reader 9-19 ms (the seeds 2-4 ms) run after run,
    // and up to 72 ms on a busy machine: eight times the worst a unit, and
    // 0.25 s for start-up and noise.
    fuzzsupport::SetWorkPrice({0.25, 1e-5});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string archive;
    if (fuzzsupport::LooksLikeZip(data, size)) {
        archive.assign(reinterpret_cast<const char*>(data), size);
    } else {
        const std::string document(reinterpret_cast<const char*>(data), size);
        archive =
            fuzzsupport::ZipOf({{"compounds1.dat", document}, {"checksum1.dat", fuzzsupport::ChecksumOf(document)}});
    }
    fuzzsupport::ChargeInput(static_cast<double>(size + InflatedBytes(archive)));
    wxMemoryInputStream stream(archive.data(), archive.size());
    std::vector<std::unique_ptr<wxXmlDocument>> documents;
    const CompoundFileResult result = ReadCompoundFile(kEntryPrefix, stream, documents);
    if (result.success != result.error.empty() || (!result.success && !documents.empty())) {
        std::fprintf(stderr, "the result of reading a compound file contradicts itself\n");
        std::abort();
    }
    const ChemicalFormulaParser parser(fuzzsupport::PeriodicTable());
    for (const auto& document : documents) {
        if (document->GetRoot() == nullptr) {
            std::fprintf(stderr, "a compound document was read without a root element\n");
            std::abort();
        }
        const std::vector<DBObjects::Compound> records = CompoundsImporter::Import(document->GetRoot());
        wxArrayInt all;
        for (std::size_t i = 0; i < records.size(); ++i) {
            const DBObjects::Compound& record = records[i];
            Compound compound(parser.Clone(), record.rowid, record.name, record.formula, record.pka, record.valency,
                              record.oxidationNrCommon, record.conjugate, record.ionicCharge, record.category);
            compound.CalculatePh(1.0);
            compound.CalculateFreeIons(1.0);
            all.Add(static_cast<int>(i));
        }
        try {
            CreateCompoundsDocument(records, all);
        } catch (const std::invalid_argument& e) {
            // Every text came out of an XML document, so every text fits into one.
            std::fprintf(stderr, "compounds read from a file can't be written again: %s\n", e.what());
            std::abort();
        }
    }
    return 0;
}
