#pragma once
// The example host's sample databases: the enciphered master catalogue built
// from the sample SQL (sample_data.h) and an empty enciphered project
// database, opened as a host opens them.
#include <filesystem>

namespace aquahost {

/// Builds both databases, replacing files of those names.
void BuildSampleDatabases(const std::filesystem::path& master, const std::filesystem::path& projects);
/// Opens and deciphers both, in the host's order: catalogue, then project database.
void OpenDatabases(const std::filesystem::path& master, const std::filesystem::path& projects);
/// Closes both (nothing for one that is not open).
void CloseDatabases();

} // namespace aquahost
