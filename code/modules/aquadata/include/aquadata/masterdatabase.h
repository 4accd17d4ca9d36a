#pragma once
// The master catalogue: one process-wide, read-only session.
//
// The host opens and decrypts it once at start-up (OpenDB, Decrypt); every
// query then runs on the caller's thread. Not thread-safe: use from one
// thread. Failures are exceptions:
//   - std::logic_error "No database connection." when no catalogue was opened,
//   - soci::soci_error (a std::runtime_error) for a statement that fails,
//   - std::bad_variant_access for a cell of the wrong kind.
#include <aquadata/aquadata_export.h>
#include <aquadata/dbobjects.h>
#include <aquadata/dbtype.h>

#include <expected>
#include <map>
#include <string>
#include <utility>
#include <vector>

/// Selects reverse-osmosis elements by diameter (mm).
enum class DiameterConstraint : int {
    Small = 0, ///< below 152.4
    Large = 1, ///< above 152.4
    All = 2,   ///< any diameter of at least 0
};

class AQUADATA_EXPORT MasterDatabase {
public:
    MasterDatabase() = delete;

    /// Opens a new session on the catalogue and makes it the current one (the
    /// previous session, if any, is closed). For DBType::SQLite the connect
    /// string is the file's path; the file must exist and is opened read-only.
    /// Throws std::logic_error "DB Connection failed to " + connect string on
    /// any failure, leaving the previous session in place and usable.
    static void OpenDB(const std::string& connectString, const DBType& type);

    /// Sends the key to the catalogue's page encryption (an empty key sends
    /// nothing). The key never appears in an exception text: a refused key
    /// gives std::runtime_error "The database key could not be applied.";
    /// under an SQLite version the page cipher was not tested with, the text
    /// names that version instead (see aquadata/pagecipher.h).
    static void Decrypt(const std::string& key);

    /// Closes the session; queries afterwards fail in SOCI ("Session is not
    /// connected."). Harmless when called twice or before OpenDB.
    static void CloseDB();

    /// The master-data version (global parameter "master_version"); -1 when
    /// the catalogue has no such row. A stored text that is not wholly an
    /// integer throws std::invalid_argument.
    static int GetMasterVersion();

    // ---- Catalogue queries -------------------------------------------------
    // Every query checks the session first (std::logic_error "No database
    // connection."), binds every value it is given, and reports a missing row
    // by a default value (empty text or list, 0, a default record), never by
    // an exception; only the bed-expansion queries answer an error text.
    // In a key column the text "-" marks a general row; status "N" keeps a row
    // out of every offer list and "D" marks the default of its group.

    // Ion exchange: resins, settings, processes (resin type before kind here).
    /// Offered resins (status not "N") of the process whose general "temp.max"
    /// is at least `minTemperature`, by name.
    static std::vector<DBObjects::Resin> GetResins(const std::string& moduleType, const std::string& processId,
                                                   const std::string& resinType, const std::string& resinKind,
                                                   double minTemperature);
    /// Offered resins of the process that have a general setting, by name.
    static std::vector<DBObjects::Resin> GetResins(const std::string& moduleType, const std::string& processId,
                                                   const std::string& resinType, const std::string& resinKind);
    /// Every resin of the module type, whatever its status, by name.
    static std::vector<DBObjects::Resin> GetResins(const std::string& moduleType);
    static DBObjects::Resin GetResin(const std::string& moduleType, const std::string& resinName);
    static std::string GetResinType(const std::string& moduleType, const std::string& resinName);
    /// Every offered resin name that has a setting, once, over all module types.
    static std::vector<std::string> GetResinNames();
    /// The status "D" resin; note: kind before type. Empty when there is none.
    static std::string GetDefaultResin(const std::string& moduleType, const std::string& processId,
                                       const std::string& resinKind, const std::string& resinType);
    /// Exactly one matching row, else a default Setting (found false).
    static Setting GetSetting(const std::string& moduleType, const std::string& processId, const std::string& resinName,
                              const std::string& regenerantId, const std::string& valueName);
    /// GetSetting, falling back to the general resin "-".
    static Setting GetResinSettingD(const std::string& moduleType, const std::string& processId,
                                    const std::string& resinName, const std::string& regenerantId,
                                    const std::string& valueName);
    static Setting GetSettingExtended(const std::string& moduleType, const std::string& arrangement,
                                      const std::string& processId, bool layered, const std::string& resinName,
                                      const std::string& regenerantId, const std::string& valueName);
    /// Processes of a configuration and step, with the general liquid type "-", by pcseqno.
    static std::vector<DBObjects::Process> GetProcesses(const std::string& moduleType, const std::string& configId,
                                                        const std::string& stepType, const std::string& liquidType);
    static std::string GetProcessDescription(const std::string& moduleType, const std::string& processId);
    /// No row: allowed true, the other flags false. A flag is true only for 1.
    static DBObjects::ProcessOption GetProcessOption(const std::string& moduleType, const std::string& processId,
                                                     const std::string& configuration, const std::string& optionId);
    static std::vector<std::string> GetResinConfigurationOptions(const std::string& moduleType,
                                                                 const std::string& stepType);
    static std::vector<std::string> GetArrangementTypeOptions(const std::string& moduleType);
    static DBObjects::ProjectApplicationConfigurations
    GetApplicationConfigurationOptions(const std::string& moduleType, const std::string& arrangementType,
                                       int applicationId);
    static std::string GetApplicationSetting(const std::string& moduleType, int applicationId,
                                             const std::string& stepType, const std::string& name);
    static std::vector<std::pair<long, std::string>> GetApplicationTypes(const std::string& moduleType);
    /// Ion passages of an element; without rows those of "RO" and element "-".
    static std::map<std::string, double> GetIpcs(const std::string& moduleType, const std::string& elementName);
    /// Every formula input name of the module type, each mapped to 0.
    static std::map<std::string, double> GetOCRelevantParameter(const std::string& moduleType);
    /// "dp.coef" of the resin; 0 without one. A stored text that is no number throws.
    static double GetPressureDropCoefficient(const std::string& resinName);
    static std::expected<double, std::string> GetBedExpansionCoefficient(const std::string& resinName);

    // Ion exchange: regeneration, chemicals, formulas.
    static std::vector<DBObjects::RinseChemical> GetRegenerants(const std::string& moduleType,
                                                                const std::string& regenerantKind);
    static std::vector<DBObjects::RinseChemical> GetRegenerants(const std::string& moduleType);
    static std::vector<std::string> GetRegIds(const std::string& moduleType, const std::string& regenerantKind);
    /// Molar mass; 0 for a regenerant without a row.
    static double GetRegMol(const std::string& moduleType, const std::string& regenerantId);
    static std::string GetDefaultRegen(const std::string& moduleType, const std::string& regenerantKind);
    /// Conditioners whose `regkind` is `kind`; their status always reads "A".
    static std::vector<DBObjects::RinseChemical> GetConditioners(const std::string& moduleType,
                                                                 const std::string& kind);
    static std::vector<DBObjects::RinseChemical> GetConditioners(const std::string& moduleType);
    static std::vector<std::string> GetCondIds(const std::string& moduleType, const std::string& conditionerKind);
    static std::vector<std::string> GetConditionerIds(const std::string& moduleType,
                                                      const std::string& conditionerKind);
    static std::string GetDefaultConditionerId(const std::string& moduleType, const std::string& conditionerKind);
    static std::vector<DBObjects::RegSeqType> GetRegSeqStepTypes(const std::string& moduleType);
    /// Exactly one row, else the default record.
    static DBObjects::RegSeqType GetRegSeqStepType(const std::string& moduleType, const std::string& stepTypeId);
    static std::string GetRegSeqLabel(const std::string& moduleType, const std::string& stepTypeId);
    static std::vector<DBObjects::RegSeqDirection> GetRegSeqStepDirections(const std::string& moduleType);
    static std::vector<DBObjects::RegSeqMedium> GetRegSeqMediumTypes(const std::string& moduleType);
    static std::string GetRegSeqMediumLabel(const std::string& moduleType, const std::string& mediumId);
    /// Offered (not "N") mediums of a regeneration-sequence type, by seqno.
    static std::vector<DBObjects::BackwashMedium> GetMediumsByRegSeqType(const std::string& moduleType,
                                                                         const std::string& regSeqType);
    /// GetMediumsByRegSeqType with "REGSEQ_BW".
    static std::vector<DBObjects::BackwashMedium> GetBwMediums(const std::string& moduleType);
    /// Exactly one offered medium of that id, else the default record.
    static DBObjects::BackwashMedium GetBwMediumById(const std::string& moduleType, const std::string& mediumId);
    static std::vector<DBObjects::RegSeqMedium> GetBackwashMediums(const std::string& moduleType);
    static std::vector<DBObjects::Medium> GetMediums(const std::string& moduleType);
    static std::string GetMixedChemicalConcentrationLabel(const std::string& moduleType,
                                                          const std::string& concentrationId);
    static DBObjects::MixedChemicalConcentration GetMixedChemicalConcentrations(const std::string& moduleType,
                                                                                const std::string& regenerantId,
                                                                                const std::string& concentrationId);
    static std::vector<DBObjects::MixedChemicalConcentration>
    GetMixedChemicalConcentrations(const std::string& moduleType, const std::string& regenerantId);
    static std::vector<std::string> GetFormulaRefname(const std::string& moduleType, const std::string& processId,
                                                      const std::string& resin, const std::string& regenerantId,
                                                      const std::string& functionName);
    static std::vector<std::string> GetFunctionRefnames(const std::string& moduleType);
    /// A formula (isFormula true, limits active) or, for ftype "LOOKUP", the
    /// points of `tabulars` with refid "-". The second argument is not used.
    static DBObjects::MathExpressionDefinition GetMathExpressionDefinition(const std::string& moduleType,
                                                                           const std::string& unused,
                                                                           const std::string& functionName);
    /// The definitions of the ordered formula references of one use (note the argument order).
    static std::vector<std::pair<DBObjects::MathExpressionDefinition, std::string>>
    GetMathExpressions(const std::string& moduleType, const std::string& functionName, const std::string& regenerantId,
                       const std::string& resin, const std::string& processId);
    static std::vector<std::pair<double, double>>
    GetTabular(const std::string& moduleType, const std::string& tableName, const std::string& referenceId);
    /// The resin's bed-expansion law (limits inactive), or "No bed expansion
    /// coefficient found for resin: " + name.
    static std::expected<DBObjects::MathExpressionFormula, std::string>
    GetBedExpansionFormula(const std::string& resinName);
    /// Exactly one row, else the default record.
    static DBObjects::MVFunction GetMVFunction(const std::string& moduleType, const std::string& functionName);
    static std::vector<DBObjects::MVGridFunction> GetMVGridFunctions(const std::string& moduleType,
                                                                     const std::string& functionName);
    static std::vector<double> GetMVGridPoints(const std::string& moduleType, const std::string& functionName,
                                               const std::string& parameterName);

    // Water chemistry.
    static DBObjects::LookupTableData GetBrixToViscosityTable();
    static Element GetElementFromPeriodicSystem(const std::string& elementSymbol);
    static std::vector<Element> GetElementsFromPeriodicSystem();
    /// Exactly one medium of that id (or row id), else the default record.
    static DBObjects::FeedMedium GetFeedMedium(const std::string& id);
    static DBObjects::FeedMedium GetFeedMedium(int rowId);
    static std::vector<DBObjects::FeedMedium> GetFeedMediums(const std::string& moduleType,
                                                             const std::string& inputMode);
    static std::vector<DBObjects::FeedMedium> GetFeedMediums();
    static std::vector<std::string> GetIonUnitSet(const std::string& setName);
    /// The three arguments are LIKE patterns ("%" matches any text).
    static std::vector<DBObjects::Ion> GetIons(const std::string& ionIdPattern, const std::string& ionKindPattern,
                                               const std::string& ionNamePattern);
    static DBObjects::LiquidSetting GetLiquidSetting(const std::string& moduleType, int liquidType,
                                                     const std::string& name);
    static std::vector<DBObjects::Organic> GetOrganics(const std::string& moduleType);
    static std::string GetWaterTypeDescription(const std::string& waterType);
    static std::vector<DBObjects::Watertype> GetWaterTypes(const std::string& moduleType);
    static std::vector<std::pair<long, std::string>> GetLiquidTypes();

    // Membranes.
    /// Offered elements with all six nominal settings, filtered by diameter
    /// ("element.size" against 152.4 mm).
    static std::vector<DBObjects::ROElement> GetROElements(const std::string& moduleType,
                                                           DiameterConstraint constraint);
    /// "element.size" of the element; 0 without one.
    static double GetMembraneDiameter(const std::string& moduleType, const std::string& elementName);
    /// The mapping of an element type, or the element type itself without one.
    static std::string GetROElementMapping(const std::string& moduleType, const std::string& elementType);
    static std::vector<DBObjects::UFElement> GetUFElements();
    static DBObjects::Chemical UF_GetChemical(const std::string& chemicalName);
    static std::string UF_GetChemicalDisplayname(const std::string& chemicalName);
    static std::string UF_GetChemicalDisplaynameShortByName(const std::string& chemicalName);
    static std::string UF_GetChemicalDisplaynameShortByDisplayName(const std::string& displayName);
    static std::vector<std::string> UF_GetChemicalyByType(const std::string& type);
    static DBObjects::Chemical UF_GetChemicalByDisplayName(const std::string& displayName);
    /// (acid, basic) frequency of the band [quality_min, quality_max) holding
    /// the value; above every band the highest band; below every band (0, 0).
    static std::pair<double, double> UF_GetMaintenanceCleaningFrequencyAcidBasic(const std::string& waterType,
                                                                                 double qualityValue);
    /// The same for the greater of the two values (the first if either is NaN).
    static std::pair<double, double> UF_GetMaintenanceCleaningFrequencyAcidBasic(const std::string& waterType,
                                                                                 double qualityValue1,
                                                                                 double qualityValue2);
    static double UF_GetMaintenanceCleaningFrequencyChlorine(const std::string& waterType, double qualityValue);
    static double UF_GetMaintenanceCleaningFrequencyChlorine(const std::string& waterType, double qualityValue1,
                                                             double qualityValue2);
    /// Highest upper / lowest lower band bound; 0 for a water type without bands.
    static double UF_GetMaxQualityValue(const std::string& waterType);
    static double UF_GetMinQualityValue(const std::string& waterType);
    /// Area, backwash flow, air scour and dead volume; a missing value reads 0.
    static DBObjects::UFMembrane UF_GetMembraneProperties(const std::string& membraneName);

    // Water library of the catalogue.
    static std::vector<DBObjects::WaterLibCategory> WaterLib_GetCategories();
    static std::vector<DBObjects::WaterLibCountry> WaterLib_GetCountries(int categoryId);
    /// [category] or [country, category] select below a tree node; any other
    /// number of ids selects every water.
    static std::vector<DBObjects::WaterLibWater> WaterLib_GetWatersByCriteria(std::vector<int> criteria);
    static std::vector<DBObjects::WaterLibAttr> WaterLib_GetAnalysisById(int waterId);

    // System tables.
    /// All three texts empty when the name is missing.
    static DBObjects::GlobalParam GetGlobalParameter(const std::string& name);
    /// "delvaris.buildno"; 0 when the catalogue has no such row.
    static unsigned long long GetBuildNumber();
    static std::vector<DBObjects::Unit> GetUnits(const std::string& unitSystemPattern, const std::string& unitIdPattern,
                                                 const std::string& unitPattern);
    static std::vector<DBObjects::Unitsystem> GetUnitSystems();
    static std::vector<DBObjects::Language> GetAvailableLanguages();
    static std::string GetLanguage(const std::string& languageCode);
    static std::vector<DBObjects::Locale> GetLocales(const std::string& localePattern);
    static std::vector<DBObjects::Country> GetCountries();
    static std::string GetCountry(const std::string& countryCode);
    static std::vector<DBObjects::Currency> GetCurrencies();
    /// Selectable ("Y") modules only, or all; each distinct row once, by mtype.
    static std::vector<DBObjects::Module> GetModules(bool selectableOnly);
    /// Exactly one row, else two empty texts.
    static DBObjects::ModuleDescription GetModuleDescription(const std::string& moduleType);
    static std::string GetMessageText(const std::string& moduleType, int messageId);
    static std::string GetScript(const std::string& scriptName);
    static std::vector<DBObjects::Checksum> GetChecksums(const std::string& moduleTypePattern,
                                                         const std::string& fileGroupPattern);
    static std::vector<DBObjects::Attribute> GetAttributes(const std::string& moduleType,
                                                           const std::string& attributeClass);
    /// The stored "DEFAULT_SAMPLES" bytes followed by one zero byte (length n + 1).
    static std::string GetDefaultProjectSamples();
    /// The drawing's file and the mappings of the given configurations (none
    /// for an empty list; an unknown drawing gives an empty file name).
    static DBObjects::GraphicInfo GetGraphicInfo(const std::string& moduleType, const std::string& graphicId,
                                                 const std::vector<std::string>& configurationIds);
    /// The replacement text, or the id itself when there is none.
    static std::string GetDetailValueReplacement(const std::string& replacementId);

    // Reports and what-if.
    static std::vector<Report> GetReports(const std::string& moduleType);
    static std::vector<ReportPage> GetReportPages(const std::string& moduleType, int reportId);
    /// The detail pairs of a what-if table, by row id.
    static std::vector<DBObjects::WhatIfPair> GetWhatIfTable(const std::string& moduleType,
                                                             const std::string& tableName);
    /// The same, only pairs whose two details both belong to the step.
    static std::vector<DBObjects::WhatIfPair> GetWhatIfTable(const std::string& moduleType,
                                                             const std::string& tableName, int stepId);

    // Product selection and cross reference.
    /// The application tree in depth-first order with the number of products below each node.
    static std::vector<DBObjects::ProdScoutAppNode> ProdScout_GetAppNodes();
    /// The same, counting only the given products (an empty list gives no nodes).
    static std::vector<DBObjects::ProdScoutAppNode>
    ProdScout_GetAppNodes(const std::vector<DBObjects::ProductInfo>& products);
    /// The product's id; 0 for a name without a product.
    static int ProdScout_GetProductId(const std::string& productName);
    static DBObjects::ProductInfo ProdScout_GetProductInfo(const std::string& productId);
    static std::vector<DBObjects::ProductInfo> ProdScout_GetProductInfos();
    /// Products used at every given leaf (an empty list gives none).
    static std::vector<DBObjects::ProductInfo> ProdScout_GetProductInfosByLeaf(const std::vector<int>& leaves);
    /// ... and, for each subtree (lvisit, rvisit of its root), somewhere inside it.
    static std::vector<DBObjects::ProductInfo>
    ProdScout_GetProductInfosByLeafAndNode(const std::vector<int>& leaves,
                                           const std::vector<std::pair<int, int>>& subtrees);
    /// Products used inside every given subtree (an empty list gives none).
    static std::vector<DBObjects::ProductInfo>
    ProdScout_GetProductInfosByNode(const std::vector<std::pair<int, int>>& subtrees);
    /// Other suppliers' products with the applications of their counterparts, each once.
    static std::vector<DBObjects::ProductComparison> ProdScout_GetProductComparisons();
    /// The three arguments are LIKE patterns.
    static std::vector<DBObjects::CrossReference> CrossReference_FilterSelection(const std::string& supplierPattern,
                                                                                 const std::string& applicationPattern,
                                                                                 const std::string& productPattern);
    static std::vector<DBObjects::CrossReference> CrossReference_GetList(const std::string& supplierPattern,
                                                                         const std::string& applicationPattern,
                                                                         const std::string& productPattern);
    /// Attributes not "N", by seqno, with their index in the list.
    static std::vector<DBObjects::ComparisonAttribute> GetComparisonAttributes(const std::string& moduleType);
    static std::vector<DBObjects::ComparisonNode> GetComparisonNodes(const std::string& moduleType);
};
