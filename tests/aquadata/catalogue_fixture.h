#pragma once
// The sample catalogue for the catalogue query tests: the schema, the general
// sample and the catalogue rows of data/, built once per test process.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace cattest {

/// Path of the sample catalogue (built on first use).
const std::filesystem::path& CataloguePath();

/// The key of the sample catalogue: empty when it is a plain file. The fixture
/// is the one place that decides whether catalogue files are enciphered.
std::string CatalogueKey();

/// Opens `path` as the master catalogue the way the host does (OpenDB, Decrypt).
void OpenCatalogue(const std::filesystem::path& path);

/// Empties the master session holder again.
void CloseCatalogue();

/// Opens the sample catalogue before each test.
class CatalogueTest : public ::testing::Test {
protected:
    void SetUp() override { OpenCatalogue(CataloguePath()); }
    /// Leaves no catalogue session behind for the tests that follow.
    void TearDown() override { CloseCatalogue(); }
};

} // namespace cattest
