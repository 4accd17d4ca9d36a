#pragma once
// The user's project database: one process-wide session.
//
// The host opens and decrypts it at start-up; every operation runs on the
// caller's thread and is not thread-safe. Every operation checks the session
// first and throws std::logic_error "No database connection (Project
// Database)." when none is open. Otherwise, unless an operation says so, errors
// reach the caller unchanged: soci::soci_error (a std::runtime_error) for a
// failed statement, std::bad_variant_access for a cell of the wrong kind.
// Every value that comes from a caller is bound, never pasted into SQL.
#include <aquadata/aquadata_export.h>
#include <aquadata/dbobjects.h>
#include <aquadata/dbtype.h>

#include <memory>
#include <string>
#include <vector>

class AQUADATA_EXPORT ProjectDatabase {
public:
    ProjectDatabase() = delete;

    // ---- Session -----------------------------------------------------------

    /// Opens a new session and makes it the current one (the previous one is
    /// closed). For DBType::SQLite the connect string is the file's path; the
    /// file must exist (it is never created). Throws std::logic_error "DB
    /// Connection failed to " + connect string, leaving the previous session.
    static void OpenDB(const std::string& connectString, const DBType& type);
    /// Selects the cipher "aes128cbc" and sends the key (an empty key sends
    /// nothing). A refused key gives std::runtime_error "The database key
    /// could not be applied." and never carries the key; under an SQLite
    /// version the page cipher was not tested with, the text names that
    /// version instead (see aquadata/pagecipher.h).
    static void Decrypt(const std::string& key);
    /// Closes the session and forgets it; does nothing when none is open.
    static void Close();

    /// Groups writes into one unit: everything done through ProjectDatabase
    /// while the object lives is committed by Commit() and rolled back when
    /// the object is destroyed without it. May be nested; must end before
    /// Close or OpenDB replaces the session.
    class AQUADATA_EXPORT Transaction {
    public:
        Transaction();
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        void Commit();

    private:
        struct Impl;
        std::unique_ptr<Impl> m_impl;
    };

    // ---- Module projects ---------------------------------------------------

    /// Largest stored pid plus one (1 for an empty table). A failing query
    /// throws; the id is not reserved.
    static int GetNextProjectId();
    /// Writes the row of info.pid, replacing a stored row of that pid (a save).
    static void InsertProject(const DBObjects::ProjectInfo& info);
    /// Writes the row of a project that has no row yet: fails (constraint
    /// error) rather than replacing a stored row of that pid.
    static void InsertNewProject(const DBObjects::ProjectInfo& info);
    /// Stores `size` bytes (zero bytes included) as the project's data.
    static void InsertIntoProjectsData(int pid, const char* data, unsigned int size);
    /// The stored bytes followed by one zero byte; size = stored length + 1.
    /// A pid without data gives a one-byte buffer holding 0 and size 1.
    static std::shared_ptr<char> GetProjectData(int pid, unsigned int& size);
    /// Removes the project row and its stored data in one transaction.
    static void DeleteProjectFromDb(int pid);
    /// True when a project row of the pid exists; its UUID ("" for NULL)
    /// is then put into `uuid`, which is left alone otherwise.
    static bool GetProjectUuid(int pid, std::string& uuid);
    /// Number of folder links (rows of `folderprojects`) of the pid.
    static int GetProjectRefCount(int pid);

    // ---- Meta projects (the project list) ----------------------------------

    /// Largest stored pid plus one (1 for an empty list). A failing query
    /// throws; the id is not reserved.
    static int GetNextMetaProjectId();
    /// Writes the entry of `pid`, replacing the stored entry of that pid (a
    /// save; its stored data and folder links stay). An entry of that pid
    /// with another UUID (NULL reads as "") is never replaced: that throws
    /// std::runtime_error "Project list entry <pid> belongs to another
    /// project." and writes nothing.
    static void InsertIntoMetaProjects(int dversion, const std::string& moddate, const std::string& prjuuid,
                                       const std::string& prjno, const std::string& prjdate,
                                       const std::string& prjtitle, const std::string& prjsubtitle,
                                       const std::string& prjagent, const std::string& prjstate, int pid);
    /// Writes the entry of a project that has none yet: fails (constraint
    /// error) rather than replacing a stored entry of that pid.
    static void InsertNewMetaProject(int dversion, const std::string& moddate, const std::string& prjuuid,
                                     const std::string& prjno, const std::string& prjdate, const std::string& prjtitle,
                                     const std::string& prjsubtitle, const std::string& prjagent,
                                     const std::string& prjstate, int pid);
    static void InsertIntoMetaProjectsData(int pid, const char* data, int size);
    static std::shared_ptr<char> GetMetaProjectData(int pid, unsigned int& size);
    /// Pids of the entries with this number and title (database order).
    static std::vector<int> GetMetaProjectPids(const std::string& number, const std::string& title);
    /// Pid of the entry with this UUID; 0 when there is none.
    static int GetIdForUuid(const std::string& uuid);
    static void UpdateMetaProjectState(int pid, const std::string& state);
    /// Removes the entry, its stored data and its folder links in one transaction.
    static void DeleteFromMetaProjects(int pid);
    static bool MetaProjectIdExists(int pid);
    static bool MetaProjectNumberExists(const std::string& number);
    static bool MetaProjectWithNumberAndTitleExists(const std::string& number, const std::string& title);
    /// True when an entry other than `pid` has this number and title.
    static bool MetaProjectExists(const std::string& number, const std::string& title, int pid);
    /// The project list of a folder (1: every folder), sorted by key 0..7
    /// (state, id, number, project date, modification date, title, subtitle,
    /// agent; any other key: project date, newest first), filtered so that
    /// the joined searched columns contain every term (ASCII case ignored,
    /// "%" and "_" act as wildcards). `mtype` stays empty and `mversion` 0.
    static std::vector<DBObjects::ProjectInfo> GetSortedProjectInfo(int folderId, int sortKey, bool descending,
                                                                    const std::vector<std::string>& searchTerms);

    // ---- Folders ---------------------------------------------------------

    static int GetNextFolderId();
    /// Adds a folder; an id that exists keeps its stored row.
    static void InsertFolder(int fid, const std::string& name, int parent);
    static void UpdateFolderName(int fid, const std::string& name);
    /// Moves the folder (with its subtree) below `parent`. Moving a folder
    /// below itself or one of its subfolders fails and changes nothing.
    static void UpdateFolderParent(int fid, int parent);
    /// Removes the folder, its subfolders and every project and tool link of
    /// them in one transaction (projects and tools themselves stay).
    static void DeleteFolder(int fid);
    /// Names from the top folder down to the folder itself, joined by "/";
    /// empty for an unknown folder or on any failure (never throws).
    static std::string GetFolderPath(int fid);
    /// Parent-child links of the tree of positive (selector > 0) or negative
    /// (selector <= 0) folder ids, parents ordered by absolute id.
    static std::vector<DBObjects::FolderTreeEntry> GetFolderTreeEntries(int treeSelector);
    /// Number of project (tool) links of the folder and all its subfolders.
    static long GetProjectsSubfolderCount(int fid);
    static long GetToolsSubfolderCount(int fid);

    // ---- Project links ---------------------------------------------------

    static void InsertIntoFolderProjects(int fid, int pid);
    /// Removes the project's link to folder `fid` (-1: to every folder).
    static void DeleteFromFolderProjects(int pid, int fid);
    /// Links the listed meta projects to `targetFolder` (ids without a meta
    /// project are skipped) and, unless keepInSource, unlinks them from
    /// `sourceFolder`; all in one transaction. An empty list throws and
    /// changes nothing.
    static void MoveProjectToFolder(int targetFolder, int sourceFolder, const std::vector<long>& pids,
                                    bool keepInSource);

    // ---- Tools -----------------------------------------------------------

    static int GetNextToolId();
    /// Adds a tool; a stored tid fails with the database's constraint error.
    static void InsertTool(const DBObjects::Tool& tool);
    /// Updates file, checksum, title, working directory, parameters and icon;
    /// key and type stay as stored.
    static void UpdateTool(const DBObjects::Tool& tool);
    /// Removes the tool and its folder links in one transaction.
    static void DeleteTool(int tid);
    /// The tool with this key; the default record (tid -1) when no tool or
    /// more than one has it.
    static DBObjects::Tool GetTool(const std::string& toolKey);
    /// Tools linked to folder `fid` (-1: to any folder), each once.
    static std::vector<DBObjects::Tool> GetToolsInFolder(int fid);
    static int GetToolRefCount(int tid);
    static void InsertFolderTools(int fid, int tid);
    /// Removes every folder link of the tool.
    static void DeleteToolFolder(int tid);
    /// Removes the tool's link to one folder.
    static void DeleteToolReference(int tid, int fid);
    static void MoveToolToFolder(int targetFolder, int sourceFolder, const std::vector<long>& tids, bool keepInSource);

    // ---- User parameters and dialog flags ------------------------------------

    /// Reads the stored text of `name` and converts it ('.' as decimal point;
    /// bool: "true", "TRUE", "True" or "1"). A missing row gives the default
    /// and true; a failed statement gives the default and false.
    static bool GetUserParameter(const std::string& name, int& value, const int& def);
    static bool GetUserParameter(const std::string& name, long& value, const long& def);
    static bool GetUserParameter(const std::string& name, double& value, const double& def);
    static bool GetUserParameter(const std::string& name, std::string& value, const std::string& def);
    static bool GetUserParameter(const std::string& name, bool& value, const bool& def);
    /// Stores the value as text with its type name ("string", "int", "long",
    /// "double"; a double with 6 significant digits); false when it failed.
    static bool SetUserParameter(const std::string& name, const std::string& value);
    static bool SetUserParameter(const std::string& name, int value);
    static bool SetUserParameter(const std::string& name, long value);
    static bool SetUserParameter(const std::string& name, double value);
    /// "last_access" (type "date"); "0" when never set.
    static std::string GetLastAccess();
    static void SetLastAccess(const std::string& value);
    /// Creates the flag with "false" (type "bool") unless the key exists.
    static void CreateKeyForBoolIfNotExistsInUserParams(const std::string& key);
    static bool GetNotShowDialogValue(const std::string& key);
    /// Changes a stored flag only.
    static void SetNotShowDialogValue(const std::string& key, bool flag);

    // ---- Conversion rates --------------------------------------------------

    /// The stored rate of the currency; 1.0 when there is none.
    static double GetConversionRate(const std::string& currency);
    /// false when the write failed.
    static bool SetConversionRate(const std::string& currency, double rate);

    // ---- User compounds ----------------------------------------------------

    /// The compound of the rowid; a default record (all 0 / empty) when none.
    static DBObjects::Compound GetCompound(int rowid);
    /// Every compound, ordered by name.
    static std::vector<DBObjects::Compound> GetCompounds();
    /// Filtered by element (empty or "All": no filter; the formula must hold
    /// exactly that element symbol), by a search text in name, formula or
    /// category (ASCII case ignored), and by exact category; ordered by name.
    static std::vector<DBObjects::Compound> GetCompounds(const std::string& element, const std::string& searchText,
                                                         const std::string& category);
    /// Compounds whose formula holds exactly this element symbol, by name.
    static std::vector<DBObjects::Compound> GetCompounds(const std::string& baseElement);
    /// Distinct non-empty categories, sorted.
    static std::vector<std::string> GetCompoundCategories();
    /// Updates the stored compound with the same name and formula, or adds
    /// one; the record's rowid is not used. One transaction.
    static void InsertOrReplaceCompound(const DBObjects::Compound& compound);
    /// Overwrites every field of the row with the record's rowid, name and
    /// formula included, in one transaction. false, with nothing stored, when
    /// another row already has the new name and formula (the two would merge
    /// on the next save by name) or when no row has that rowid.
    static bool UpdateCompound(const DBObjects::Compound& compound);
    static void DeleteCompound(int rowid);

    // ---- User water library ------------------------------------------------
    // Reads throw like every other operation. Saves and deletes answer false
    // (and leave nothing half written) when the write fails; where a save
    // takes `whyNot`, a given string then receives the database's reason
    // (its own words, such as "database or disk is full", without the
    // statement), fit to be shown to the user.

    static std::vector<DBObjects::WaterLibCategory> WaterLib_GetUserCategories();
    static std::vector<DBObjects::WaterLibCountry> WaterLib_GetUserCountries(int categoryId);
    /// The country of exactly this name; id -1 when there is none.
    static DBObjects::WaterLibCountry WaterLib_GetUserCountry(const std::string& country);
    /// [category] or [country, category]; any other number of ids: every water.
    static std::vector<DBObjects::WaterLibWater> WaterLib_GetUserWatersByCriteria(const std::vector<int>& criteria);
    /// Search: ids of -1 match any id; place and source are LIKE patterns
    /// ("%" and "_" are wildcards, ASCII case ignored). Never use it to pick
    /// the water a save overwrites: that is WaterLib_FindUserWater.
    static std::vector<DBObjects::WaterLibWater> WaterLib_GetUserWatersByValues(long countryId,
                                                                                const std::string& place,
                                                                                const std::string& waterSource,
                                                                                int waterId);
    /// The one water of the country with exactly this place and source (no
    /// wildcards, case counts); id -1 when there is none.
    static DBObjects::WaterLibWater WaterLib_FindUserWater(long countryId, const std::string& place,
                                                           const std::string& waterSource);
    static std::vector<DBObjects::WaterLibAttr> WaterLib_GetUserAnalysisById(int waterId);
    /// Largest stored id plus one (1 for an empty table). A failing query throws.
    static int GetNextWaterLibCountryId();
    static int GetNextWaterLibWatersId();
    /// Inserts a country (category 1, user entry); false when the id is taken.
    static bool WaterLib_SaveUserCountry(long countryId, const std::string& country, std::string* whyNot = nullptr);
    /// Inserts a water (category 1, user entry); false when the id is taken
    /// or the country does not exist.
    static bool WaterLib_SaveUserWater(long waterId, long countryId, const std::string& place,
                                       const std::string& waterSource);
    /// Stores one analysis value under detailClass + "/" + detailName,
    /// replacing the water's value of that key; false when the water does not exist.
    static bool WaterLib_SaveUserLiquidDetail(long waterId, const std::string& detailName,
                                              const std::string& detailClass, const std::string& label,
                                              const std::string& value, const std::string& unit);
    /// Saves a water with its whole analysis in one transaction: the water of
    /// WaterLib_FindUserWater is overwritten (its old analysis replaced by
    /// `analysis`, whose `name` is the detail key), else a new water is added
    /// with the next id (the country must exist). Returns the water's id, or
    /// -1 when nothing was written.
    static int WaterLib_SaveUserWaterWithAnalysis(long countryId, const std::string& place,
                                                  const std::string& waterSource,
                                                  const std::vector<DBObjects::WaterLibAttr>& analysis,
                                                  std::string* whyNot = nullptr);
    /// Removes the country with its waters and their analyses (one transaction).
    static bool WaterLib_DeleteUserCountry(int countryId);
    /// Removes the water with its analysis (one transaction).
    static bool WaterLib_DeleteUserWater(int waterId);
};

/// True when the chemical formula holds exactly this element symbol (an
/// uppercase letter with its lowercase letters): C is in CaCO3 and CO2, not in
/// CaCl2; O is in NaOH.
AQUADATA_EXPORT bool FormulaContainsElement(const std::string& formula, const std::string& element);
