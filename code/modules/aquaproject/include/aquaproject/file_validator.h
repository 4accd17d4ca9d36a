#pragma once
// Checks data files of the installation against the checksums the catalogue
// lists for them.
#include <aquaproject/aquaproject_export.h>

#include <aquadata/dbobjects.h>

#include <vector>

#include <wx/string.h>

class ChecksumCalculator;

class AQUAPROJECT_EXPORT IFileValidator {
public:
    IFileValidator() = default;
    IFileValidator(const IFileValidator&) = default;
    virtual ~IFileValidator();
    /// True when every listed file matches its checksum.
    virtual bool ValidateCheckSums(const wxString& directory, const std::vector<DBObjects::Checksum>& rows) const = 0;
    /// The checksum text of the file at `location`; empty when it can't be read.
    virtual wxString CalculateChecksum(const wxString& location) const = 0;
};

class AQUAPROJECT_EXPORT FileValidator : public IFileValidator {
public:
    /// The calculator is not owned and must outlive the validator.
    explicit FileValidator(const ChecksumCalculator& calculator);
    ~FileValidator() override;

    /// Each row's file (its filename, UTF-8) is looked up beside `directory`:
    /// in `directory` + "/.." (not normalised, so the system resolves it).
    /// The row's checksum must equal CalculateChecksum of that path exactly
    /// (case included). A filename that is not a plain name (empty, "." or
    /// "..", or holding '/', '\\' or a zero byte) fails without touching a
    /// file. A file that can't be read has the empty checksum, so it fails
    /// unless its row's checksum is empty too. Once a row fails, later rows
    /// are passed over. An empty list gives true.
    bool ValidateCheckSums(const wxString& directory, const std::vector<DBObjects::Checksum>& rows) const override;

    /// An existing local file is read directly; anything else is opened
    /// through the toolkit's virtual file system (for example an archive
    /// entry "a.zip#zip:b"). Empty when nothing can be opened or read.
    wxString CalculateChecksum(const wxString& location) const override;

private:
    const ChecksumCalculator& m_calculator;
};
