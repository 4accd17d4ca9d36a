#pragma once
// The sample catalogue for the catalogue query tests: the schema, the general
// sample and the catalogue rows of data/, built once per test process.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace cattest {

/// Builds a catalogue file from scripts of data/ (enciphered with
/// CatalogueKey() where the page encryption is built in).
void BuildCatalogue(const std::filesystem::path& path, const std::vector<std::string>& scripts);

/// Path of the sample catalogue (built on first use).
const std::filesystem::path& CataloguePath();

/// The key of the sample catalogue: empty when it is a plain file. The fixture
/// is the one place that decides whether catalogue files are enciphered.
std::string CatalogueKey();

/// Opens `path` as the master catalogue the way the host does (OpenDB, Decrypt).
void OpenCatalogue(const std::filesystem::path& path);

/// Empties the master session holder again.
void CloseCatalogue();

/// Every cell of every row of `sql` as text, run by the stock SQLite library
/// on the sample catalogue (for comparisons with statements as first written).
std::vector<std::vector<std::string>> StockRows(const std::string& sql);

/// Opens the sample catalogue before each test.
class CatalogueTest : public ::testing::Test {
protected:
    void SetUp() override { OpenCatalogue(CataloguePath()); }
    /// Leaves no catalogue session behind for the tests that follow.
    void TearDown() override { CloseCatalogue(); }
};

} // namespace cattest
