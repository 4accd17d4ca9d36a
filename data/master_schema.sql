-- Master catalogue: every table and column the catalogue queries read.
--
-- Declared types decide the cell kind a row query delivers (SOCI 4.0.3 over
-- SQLite): INTEGER -> int, REAL -> double, TEXT -> text, BLOB -> no cell.
-- So integer columns are INTEGER (never BIGINT), real columns REAL, texts
-- TEXT; dates are never declared DATE/DATETIME. Columns that the queries
-- only sort by (fseqno, tseqno, ...) are INTEGER.
--
-- The catalogue is shipped read-only; it has no triggers and needs no keys
-- for the queries, which only read. Rows marked "-" in a key column are the
-- general rows that apply to any process, resin, regenerant, ... .

-- Ion exchange -------------------------------------------------------------

CREATE TABLE resins (
    mtype TEXT, processid TEXT, resin TEXT, resinkind TEXT, resintype TEXT,
    rseqno INTEGER, status TEXT);

CREATE TABLE settings (
    mtype TEXT, processid TEXT, resin TEXT, regid TEXT, vname TEXT, vtype TEXT,
    vunit TEXT, vdefault TEXT, vrange TEXT, vminval REAL, vmaxval REAL);
CREATE INDEX settings_lookup ON settings (mtype, resin, vname);

-- `layered` holds the texts "true" / "false".
CREATE TABLE settings_extended (
    mtype TEXT, arrangement TEXT, processid TEXT, layered TEXT, resin TEXT, regid TEXT,
    vname TEXT, vtype TEXT, vunit TEXT, vdefault TEXT, vrange TEXT, vminval REAL, vmaxval REAL);

CREATE TABLE processes (mtype TEXT, processid TEXT, description TEXT);

CREATE TABLE processconfigs (
    mtype TEXT, processid TEXT, configid TEXT, steptype TEXT, liquidtype TEXT, pcseqno INTEGER);

CREATE TABLE processoptions (
    mtype TEXT, processid TEXT, config TEXT, optionid TEXT,
    allowed INTEGER, changeable INTEGER, defaultvalue INTEGER);

CREATE TABLE resinconfigurations (mtype TEXT, steptype TEXT, id TEXT);

CREATE TABLE arrangementtypes (mtype TEXT, id TEXT);

CREATE TABLE applicationconfigurationoptions (
    mtype TEXT, arrangement TEXT, applicationid INTEGER, config TEXT);

CREATE TABLE applicationsettings (
    mtype TEXT, applicationid INTEGER, steptype TEXT, name TEXT, defaultvalue TEXT);

CREATE TABLE applicationtypes (mtype TEXT, id INTEGER, applicationtype TEXT);

CREATE TABLE ionpassages (mtype TEXT, elementname TEXT, ionid TEXT, ipc REAL);

CREATE TABLE functions (
    mtype TEXT, fname TEXT, ftype TEXT, xparam TEXT, xminval REAL, xmaxval REAL, formula TEXT,
    a0 REAL, a1 REAL, a2 REAL, a3 REAL, a4 REAL, a5 REAL, a6 REAL, a7 REAL, a8 REAL, a9 REAL);

CREATE TABLE regenerants (
    mtype TEXT, regid TEXT, regkind TEXT, regmol REAL, regname TEXT, regxml TEXT, status TEXT);

CREATE TABLE conditioners (
    mtype TEXT, condid TEXT, condkind TEXT, regkind TEXT, regmol REAL, regname TEXT,
    regxml TEXT, status TEXT);

CREATE TABLE regseqtypes (
    mtype TEXT, id TEXT, label TEXT, velocityinputallowed INTEGER, timeinputallowed INTEGER,
    status TEXT);

CREATE TABLE regseqdirections (mtype TEXT, id TEXT, label TEXT, status TEXT);

CREATE TABLE regseqmediums (
    mtype TEXT, id TEXT, label TEXT, medium TEXT, status TEXT, seqno INTEGER);

CREATE TABLE regseqtypetomediums (regseqtype TEXT, medium TEXT);

CREATE TABLE backwashmediums (mtype TEXT, id TEXT, label TEXT, status TEXT);

CREATE TABLE mediums (
    mtype TEXT, ionid1 TEXT, medium1 TEXT, ionid2 TEXT, medium2 TEXT, mseqno INTEGER,
    kbvalue REAL);

CREATE TABLE mixedregensconcentrations (
    mtype TEXT, regid TEXT, id TEXT, label TEXT, conc1 REAL, conc2 REAL);

-- The statements spell the regenerant column regId; SQLite names are
-- case-insensitive, so one column serves both spellings.
CREATE TABLE formulas2 (
    mtype TEXT, processid TEXT, resin TEXT, regId TEXT, fname TEXT, frefname TEXT,
    fseqno INTEGER);

CREATE TABLE tabulars (
    mtype TEXT, refid TEXT, tname TEXT, xval REAL, yval REAL, tseqno INTEGER);

CREATE TABLE bedexpansion (resin TEXT, formula TEXT, a0 REAL, a1 REAL);

CREATE TABLE mvfunctions (mtype TEXT, mvfname TEXT, xparam TEXT, p1name TEXT, p2name TEXT);

CREATE TABLE mvgridfuncs (
    mtype TEXT, mvfname TEXT, fname TEXT, p1seqno INTEGER, p2seqno INTEGER);

CREATE TABLE mvgridpoints (
    mtype TEXT, mvfname TEXT, pname TEXT, pvalue REAL, pseqno INTEGER);

-- Chemistry ------------------------------------------------------------------

CREATE TABLE periodicsystem (
    element TEXT, name TEXT, atomicmass REAL, atomicnumber INTEGER, class TEXT,
    electronconfig TEXT, group1 INTEGER, group2 TEXT, period INTEGER, state TEXT,
    oxidationnumbers TEXT, oxnumbercommon INTEGER);

-- Read with its implicit rowid.
CREATE TABLE feedmediums (
    mtype TEXT, id TEXT, name TEXT, tempmin REAL, tempmax REAL, density REAL);

CREATE TABLE inputmodetofeedmedium (mtype TEXT, inputmode TEXT, medium TEXT);

CREATE TABLE unitsets (unitset TEXT, unit TEXT);

CREATE TABLE ions (
    ionid TEXT, ionkind TEXT, valency REAL, meqlconv REAL, molweight REAL, condcoef REAL,
    ionname TEXT, ionxml TEXT);

CREATE TABLE liquidtypes (id INTEGER, liquidtype TEXT);

CREATE TABLE liquidsettings (
    mtype TEXT, liquidtype INTEGER, name TEXT, type TEXT, unit TEXT, defaultval TEXT,
    range TEXT, minval REAL, maxval REAL);

CREATE TABLE organics (mtype TEXT, id TEXT, name TEXT, seqno INTEGER);

-- The water-type statement names mtype and seqno without a table, so each
-- must be a column of only one of the two joined tables: both live in the
-- mapping (which water types a module offers, in which order).
CREATE TABLE watertypes (watertype TEXT, status TEXT, description TEXT);
CREATE TABLE watertypemapping (mtype TEXT, watertype TEXT, seqno INTEGER);

CREATE TABLE brixtoviscosity (brix REAL, temperature REAL, viscosity REAL);

-- Membranes -----------------------------------------------------------------

CREATE TABLE membranes (mtype TEXT, elementname TEXT, elementtype TEXT, status TEXT);

CREATE TABLE membrane_element_mapping (mtype TEXT, element TEXT, mapping TEXT);

CREATE TABLE chemicals (id INTEGER, mtype TEXT, name TEXT, ctype TEXT);

CREATE TABLE chemicalcaracteristics (
    id INTEGER, concentrationAsDeliveredProzent REAL, concentrationAsDelivered REAL,
    concentrationAsApplied REAL, density REAL);

CREATE TABLE chemicaldisplaynames (id INTEGER, displayname TEXT, displayname_short TEXT);

CREATE TABLE ufmaintenancecleaningfrequency (
    watertype TEXT, quality_min REAL, quality_max REAL,
    acidfrequency REAL, basicfrequency REAL, chlorinefrequency REAL);

-- Water library (same shape as the user library of the project database;
-- categories are read with SELECT *, so the column order matters) ---------

CREATE TABLE waterlibcategories (id INTEGER, category TEXT, userEntry INTEGER);
CREATE TABLE waterlibcountries (id INTEGER, category INTEGER, country TEXT, userEntry INTEGER);
CREATE TABLE waterlibwaters (
    id INTEGER, category INTEGER, country INTEGER, place TEXT, name TEXT, userEntry INTEGER);
CREATE TABLE waterlibattr (water INTEGER, name TEXT, label TEXT, value TEXT, unit TEXT);

-- System ---------------------------------------------------------------------

-- pvalue is TEXT: numbers stored here are read with '.' as decimal point.
CREATE TABLE global_params (pname TEXT, ptype TEXT, pvalue TEXT);

CREATE TABLE units (
    utsid TEXT, unitid TEXT, unit TEXT, factor REAL, summand REAL, unitxml TEXT);

CREATE TABLE unitsystems (id TEXT, label TEXT);

CREATE TABLE available_languages (l_short TEXT, lcid TEXT, name_english TEXT, dir TEXT);

CREATE TABLE languages (lc2 TEXT, name TEXT);

CREATE TABLE locales (
    lcid TEXT, lversion INTEGER, selectable TEXT, printable TEXT, direction TEXT,
    fonttype TEXT, fontfamily TEXT, name_english TEXT, name_native TEXT);

CREATE TABLE countries (cc2 TEXT, name TEXT);

CREATE TABLE currencies (currency TEXT, name TEXT);

CREATE TABLE modules (mtype TEXT, mfile TEXT, selectable TEXT, description TEXT);

CREATE TABLE modulenames (mtype TEXT, shorthandle TEXT, description TEXT);

CREATE TABLE messages (mtype TEXT, msgid INTEGER, msgtext TEXT);

CREATE TABLE scripts (pkgname TEXT, pkgbody TEXT);

CREATE TABLE checksums (mtype TEXT, filegroup TEXT, filename TEXT, checksum TEXT);

CREATE TABLE attributes (
    mtype TEXT, vclass TEXT, vname TEXT, vtype TEXT, vunit TEXT, vdefault TEXT);

CREATE TABLE projectsamples (id TEXT, content BLOB);

CREATE TABLE graphics (mtype TEXT, id TEXT, filename TEXT);

CREATE TABLE graphicsconfigs (
    configid TEXT, textid TEXT, type TEXT, value TEXT, precision INTEGER,
    displayUnit INTEGER, liquid INTEGER, step INTEGER, filter INTEGER,
    compartment INTEGER, component INTEGER);

CREATE TABLE graphics_txt_replacements (id TEXT, text TEXT);

-- Reports and what-if ----------------------------------------------------

CREATE TABLE reports (mtype TEXT, reportid INTEGER, reportname TEXT, xsltfile TEXT);

CREATE TABLE pagelist (
    mtype TEXT, reportid INTEGER, pageseq INTEGER, pagestate INTEGER, pagemask INTEGER,
    optional INTEGER, pagetitle TEXT);

-- Read with its implicit rowid; detail1 and detail2 are ids of whatifdetails.
CREATE TABLE whatiftables (mtype TEXT, tablename TEXT, detail1 INTEGER, detail2 INTEGER);

CREATE TABLE whatifdetails (
    id INTEGER, mtype TEXT, label TEXT, detail TEXT, liquidid INTEGER, stepid INTEGER,
    filterid INTEGER, compartid INTEGER, compid INTEGER, type TEXT);

-- Product selection and cross reference -----------------------------------

-- The application tree with its nested-set visit numbers.
CREATE TABLE productscout (
    nodeid INTEGER, parentid INTEGER, nodelevel INTEGER, lvisit INTEGER, rvisit INTEGER,
    application TEXT);

-- prodid is text (one lookup reads it into an int; SQLite converts).
CREATE TABLE productinfo (prodid TEXT, prodname TEXT, prodtype TEXT);

-- produse is a productscout nodeid. Column names must not repeat those of
-- productscout: the queries join the two with SELECT *.
CREATE TABLE productuse (prodid TEXT, produse INTEGER);

CREATE TABLE competitor_products (cpsupplier TEXT, cpname TEXT);

-- `equivalent` describes how close the maker's product comes to the other
-- supplier's; it belongs to the pair, so it lives here (the list query reads
-- it from this table joined with productinfo).
CREATE TABLE competitor_to_cvt_products (
    cpsupplier TEXT, cpname TEXT, cvtproductid TEXT, equivalent TEXT);

CREATE TABLE cmp_attributes (
    mtype TEXT, attrid INTEGER, attrname TEXT, attrtype TEXT, attrunit TEXT,
    passid INTEGER, streamid INTEGER, seqno INTEGER, nodeid INTEGER, status TEXT,
    description TEXT);

CREATE TABLE cmp_attributetree (
    mtype TEXT, nodeid INTEGER, parentid INTEGER, nodelevel INTEGER, haschildren INTEGER,
    description TEXT);
