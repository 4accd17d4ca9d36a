#pragma once
// The sample catalogue for the catalogue query tests: the schema, the general
// sample and the catalogue rows of data/, built once per test process.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace cattest {

/// Path of the sample catalogue (built on first use).
const std::filesystem::path& CataloguePath();

/// Opens `path` as the master catalogue the way the host does. This is the one
/// place that decides whether catalogue files are plain or encrypted.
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
