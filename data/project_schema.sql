-- Project database: the user's projects, folders, tools, parameters,
-- compounds, conversion rates and water library. A host runs this script
-- on a new, empty file to create a new project database.
--
-- Declared types decide the cell kind a row query delivers (SOCI 4.0.3 over
-- SQLite): INTEGER -> int, REAL -> double, TEXT -> text, BLOB -> no cell.
-- Dates (moddate, prjdate) are TEXT "YYYY-MM-DD hh:mm:ss", never DATE.
--
-- Choices made here:
-- * Keys: the project, folder, tool, parameter and rate tables are keyed so
--   that INSERT OR REPLACE replaces the row of the same key, INSERT OR IGNORE
--   keeps it, and a plain INSERT of a stored key fails.
-- * Dependent rows (stored project data, folder links, a water's analysis
--   values) are removed together with their owner by the store's delete
--   operations, in one transaction. The triggers below do the same for
--   deletes made directly in SQL, so a reused id never inherits rows.
-- * folderclosure holds one row per folder and each folder above it, with
--   the number of levels between them, AND a distance-0 row of every folder
--   to itself. So a folder's path ends with its own name, and the subtree
--   counts include the folder's own links. Triggers keep it in step with
--   folders (insert, change of parent, delete); nothing else writes it.
-- * user_waterlibattr is keyed by (water, name): one value per analysis
--   value of a water, replaced by INSERT OR REPLACE.

-- Projects --------------------------------------------------------------------

CREATE TABLE projects (
    pid INTEGER PRIMARY KEY,
    mtype TEXT, mversion INTEGER, dversion INTEGER, moddate TEXT, prjuuid TEXT,
    prjno TEXT, prjdate TEXT, prjtitle TEXT, prjsubtitle TEXT, prjagent TEXT, prjstate TEXT);

CREATE TABLE project_data (pid INTEGER PRIMARY KEY, prjdata BLOB);

CREATE TABLE meta_projects (
    pid INTEGER PRIMARY KEY,
    dversion INTEGER, moddate TEXT, prjuuid TEXT, prjno TEXT, prjdate TEXT, prjtitle TEXT,
    prjsubtitle TEXT, prjagent TEXT, prjstate TEXT);
CREATE INDEX meta_projects_uuid ON meta_projects (prjuuid);

CREATE TABLE meta_project_data (pid INTEGER PRIMARY KEY, prjdata BLOB);

-- Folders and tools -------------------------------------------------------------

-- Positive ids form the tree of projects, negative ids a second tree.
CREATE TABLE folders (fid INTEGER PRIMARY KEY, fname TEXT, fparent INTEGER);

CREATE TABLE folderclosure (
    ancestor INTEGER NOT NULL, descendant INTEGER NOT NULL, distance INTEGER NOT NULL,
    PRIMARY KEY (ancestor, descendant));
CREATE INDEX folderclosure_descendant ON folderclosure (descendant);

CREATE TABLE folderprojects (fid INTEGER, pid INTEGER, UNIQUE (fid, pid));
CREATE INDEX folderprojects_pid ON folderprojects (pid);

CREATE TABLE foldertools (fid INTEGER, tid INTEGER, UNIQUE (fid, tid));
CREATE INDEX foldertools_tid ON foldertools (tid);

CREATE TABLE tools (
    tid INTEGER PRIMARY KEY,
    toolkey TEXT, tooltype TEXT, filename TEXT, title TEXT, checksum TEXT, workdir TEXT,
    params TEXT, iconfile TEXT, iconindex INTEGER);

-- A new folder: itself at distance 0, and every ancestor of its parent one
-- level further away.
CREATE TRIGGER folders_closure_insert AFTER INSERT ON folders
BEGIN
    INSERT INTO folderclosure (ancestor, descendant, distance) VALUES (NEW.fid, NEW.fid, 0);
    INSERT INTO folderclosure (ancestor, descendant, distance)
        SELECT ancestor, NEW.fid, distance + 1 FROM folderclosure
         WHERE descendant = NEW.fparent AND NEW.fparent <> NEW.fid;
END;

-- A folder cannot move below itself or one of its subfolders.
CREATE TRIGGER folders_closure_no_cycle BEFORE UPDATE OF fparent ON folders
WHEN EXISTS (SELECT 1 FROM folderclosure WHERE ancestor = NEW.fid AND descendant = NEW.fparent)
BEGIN
    SELECT RAISE(ABORT, 'a folder cannot be moved below itself');
END;

-- A moved folder takes its subtree along: the links from the old ancestors
-- to the subtree go, links from the new parent's ancestors come.
CREATE TRIGGER folders_closure_move AFTER UPDATE OF fparent ON folders
WHEN OLD.fparent IS NOT NEW.fparent
BEGIN
    DELETE FROM folderclosure
     WHERE descendant IN (SELECT descendant FROM folderclosure WHERE ancestor = NEW.fid)
       AND ancestor NOT IN (SELECT descendant FROM folderclosure WHERE ancestor = NEW.fid);
    INSERT INTO folderclosure (ancestor, descendant, distance)
        SELECT p.ancestor, c.descendant, p.distance + c.distance + 1
          FROM folderclosure p, folderclosure c
         WHERE p.descendant = NEW.fparent AND c.ancestor = NEW.fid;
END;

CREATE TRIGGER folders_delete AFTER DELETE ON folders
BEGIN
    DELETE FROM folderclosure WHERE ancestor = OLD.fid OR descendant = OLD.fid;
    DELETE FROM folderprojects WHERE fid = OLD.fid;
    DELETE FROM foldertools WHERE fid = OLD.fid;
END;

CREATE TRIGGER projects_delete AFTER DELETE ON projects
BEGIN
    DELETE FROM project_data WHERE pid = OLD.pid;
END;

CREATE TRIGGER meta_projects_delete AFTER DELETE ON meta_projects
BEGIN
    DELETE FROM meta_project_data WHERE pid = OLD.pid;
    DELETE FROM folderprojects WHERE pid = OLD.pid;
END;

CREATE TRIGGER tools_delete AFTER DELETE ON tools
BEGIN
    DELETE FROM foldertools WHERE tid = OLD.tid;
END;

-- User parameters, rates, compounds -------------------------------------------

-- Column order pname, ptype, pvalue is relied on by an insert without a
-- column list. pvalue has no declared type: it is read through CAST as text.
CREATE TABLE user_params (pname TEXT PRIMARY KEY, ptype TEXT, pvalue);

CREATE TABLE conversionrates (currency TEXT PRIMARY KEY, convrate REAL);

-- Identified by its implicit rowid.
CREATE TABLE user_compounds (
    baseElement TEXT, name TEXT, formula TEXT, pka REAL, valency INTEGER,
    oxidationNrCommon INTEGER, conjugate INTEGER, ionicCharge INTEGER, category TEXT);
CREATE INDEX user_compounds_name_formula ON user_compounds (name, formula);

-- User water library (categories are read with SELECT *: keep the order) --

CREATE TABLE user_waterlibcategories (id INTEGER PRIMARY KEY, category TEXT, userEntry INTEGER);
-- The category that every saved user country and water is filed under (1).
INSERT INTO user_waterlibcategories (id, category, userEntry) VALUES (1, 'User waters', 1);
CREATE TABLE user_waterlibcountries (
    id INTEGER PRIMARY KEY, category INTEGER, country TEXT, userEntry INTEGER);
CREATE TABLE user_waterlibwaters (
    id INTEGER PRIMARY KEY, category INTEGER, country INTEGER, place TEXT, name TEXT,
    userEntry INTEGER);
-- value has no declared type: it is read through CAST as text.
CREATE TABLE user_waterlibattr (
    water INTEGER, name TEXT, label TEXT, value, unit TEXT, PRIMARY KEY (water, name));

CREATE TRIGGER user_waterlibwaters_delete AFTER DELETE ON user_waterlibwaters
BEGIN
    DELETE FROM user_waterlibattr WHERE water = OLD.id;
END;
