-- Sample catalogue rows for the catalogue queries.
-- Runs after the schema and the small general sample: it empties the tables it
-- fills (global parameters only by name) so that its rows are the whole content.
-- The rows are chosen to tell the queries' cases apart: general "-" rows and
-- their fallbacks, status "D" and "N", duplicates where a query must answer
-- "not found", LIKE patterns, band edges, nested-set trees, lookups and formulas.

-- Ion exchange: resins, settings, processes -------------------------------
DELETE FROM resins;
INSERT INTO resins (mtype, processid, resin, resinkind, resintype, rseqno, status) VALUES
 ('IX','SOFT','ResB','CAT','SAC',2,'A'),
 ('IX','SOFT','ResA','CAT','SAC',1,'D'),
 ('IX','SOFT','ResN','CAT','SAC',3,'N'),
 ('IX','SOFT','ResCold','CAT','SAC',4,'A'),
 ('IX','SOFT','ResNoSet','CAT','SAC',5,'A'),
 ('IX','SOFT','Res''Q','CAT','SAC',6,'A'),
 ('IX','DEMIN','ResW','CAT','WAC',1,'D'),
 ('MB','SOFT','ResM','CAT','SAC',1,'D');

DELETE FROM settings;
INSERT INTO settings (mtype, processid, resin, regid, vname, vtype, vunit, vdefault, vrange, vminval, vmaxval) VALUES
 ('IX','-','ResA','-','temp.max','double','°C','120','0-120',0,120),
 ('IX','-','ResB','-','temp.max','double','°C','60','0-60',0,60),
 ('IX','-','ResN','-','temp.max','double','°C','120','0-120',0,120),
 ('IX','-','ResCold','-','temp.max','double','°C','40','0-40',0,40),
 ('IX','-','Res''Q','-','temp.max','double','°C','80','0-80',0,80),
 ('IX','-','ResW','-','temp.max','double','°C','100','0-100',0,100),
 ('IX','SOFT','ResA','-','flow.max','double','BV/h','25.5','5-40',5,40),
 ('IX','SOFT','-','-','flow.max','double','BV/h','20','5-30',5,30),
 ('IX','SOFT','-','-','flow.min','double','BV/h','4','1-10',1,10),
 ('IX','SOFT','ResB','NaCl','dup.val','double','','1','',0,1),
 ('IX','SOFT','ResB','NaCl','dup.val','double','','2','',0,2),
 ('IX','-','ResA','-','dp.coef','double','','0.35','',0,0),
 ('IX','-','ResA','-','rate.exp','double','','1.25','',0,0),
 ('IX','-','ResB','-','exp.rate','double','','0.8','',0,0),
 ('IX','-','ResBad','-','exp.rate','double','','n/a','',0,0),
 -- reverse-osmosis elements: six nominal values each
 ('RO','-','E8','-','nom.flow.perm','double','m3/d','41.6','',0,0),
 ('RO','-','E8','-','nom.salt.rejection','double','%','99.7','',0,0),
 ('RO','-','E8','-','element.comment','string','','8 inch element','',0,0),
 ('RO','-','E8','-','element.size','double','mm','203.2','',0,0),
 ('RO','-','E8','-','feed.spacer','double','mil','34','',0,0),
 ('RO','-','E8','-','nom.membrane.area','double','m2','37.2','',0,0),
 ('RO','-','E4','-','nom.flow.perm','double','m3/d','9.1','',0,0),
 ('RO','-','E4','-','nom.salt.rejection','double','%','99.5','',0,0),
 ('RO','-','E4','-','element.comment','string','','4 inch element','',0,0),
 ('RO','-','E4','-','element.size','double','mm','101.6','',0,0),
 ('RO','-','E4','-','feed.spacer','double','mil','28','',0,0),
 ('RO','-','E4','-','nom.membrane.area','double','m2','7.9','',0,0),
 ('RO','-','E6','-','nom.flow.perm','double','m3/d','20','',0,0),
 ('RO','-','E6','-','nom.salt.rejection','double','%','99.6','',0,0),
 ('RO','-','E6','-','element.comment','string','','6 inch element','',0,0),
 ('RO','-','E6','-','element.size','double','mm','152.4','',0,0),
 ('RO','-','E6','-','feed.spacer','double','mil','31','',0,0),
 ('RO','-','E6','-','nom.membrane.area','double','m2','20.4','',0,0),
 ('RO','-','EHid','-','nom.flow.perm','double','m3/d','40','',0,0),
 ('RO','-','EHid','-','nom.salt.rejection','double','%','99','',0,0),
 ('RO','-','EHid','-','element.comment','string','','hidden','',0,0),
 ('RO','-','EHid','-','element.size','double','mm','203.2','',0,0),
 ('RO','-','EHid','-','feed.spacer','double','mil','34','',0,0),
 ('RO','-','EHid','-','nom.membrane.area','double','m2','37','',0,0),
 ('RO','-','EMiss','-','nom.flow.perm','double','m3/d','40','',0,0),
 ('RO','-','EMiss','-','nom.salt.rejection','double','%','99','',0,0),
 ('RO','-','EMiss','-','element.comment','string','','no spacer','',0,0),
 ('RO','-','EMiss','-','element.size','double','mm','203.2','',0,0),
 ('RO','-','EMiss','-','nom.membrane.area','double','m2','37','',0,0),
 -- ultrafiltration membranes
 ('UF','-','UF1','-','area','long','m2','50','',0,0),
 ('UF','-','UF1','-','backwash.flow','double','l/m2h','2.5','',0,0),
 ('UF','-','UF1','-','air.scour','double','Nm3/h','12','',0,0),
 ('UF','-','UF1','-','dead.volume','long','l','15','',0,0),
 ('UF','-','UF2','-','area','long','m2','70','',0,0),
 ('UF','-','UF2','-','backwash.flow','double','l/m2h','3.5','',0,0),
 ('UF','-','UF2','-','dead.volume','long','l','20','',0,0);

DELETE FROM settings_extended;
INSERT INTO settings_extended (mtype, arrangement, processid, layered, resin, regid, vname, vtype, vunit, vdefault, vrange, vminval, vmaxval) VALUES
 ('IX','SINGLE','SOFT','true','ResA','-','bed.height','double','m','1.2','0.8-3',0.8,3),
 ('IX','SINGLE','SOFT','false','ResA','-','bed.height','double','m','1.5','0.8-3',0.8,3),
 ('IX','SINGLE','SOFT','false','ResB','-','bed.height','double','m','1.0','',0,0),
 ('IX','SINGLE','SOFT','false','ResB','-','bed.height','double','m','1.1','',0,0);

DELETE FROM processes;
INSERT INTO processes (mtype, processid, description) VALUES
 ('IX','SOFT','Softening'),
 ('IX','DEMIN','Demineralisation'),
 ('IX','DEALK','Dealkalisation');

DELETE FROM processconfigs;
INSERT INTO processconfigs (mtype, processid, configid, steptype, liquidtype, pcseqno) VALUES
 ('IX','SOFT','CFG1','STEP1','1',2),
 ('IX','DEMIN','CFG1','STEP1','-',1),
 ('IX','DEALK','CFG1','STEP1','2',3),
 ('IX','DEALK','CFG2','STEP1','-',1),
 ('IX','SOFT','CFG1','STEP2','-',1);

DELETE FROM processoptions;
INSERT INTO processoptions (mtype, processid, config, optionid, allowed, changeable, defaultvalue) VALUES
 ('IX','SOFT','CFG1','OPT1',1,1,0),
 ('IX','SOFT','CFG1','OPT2',2,0,1);

DELETE FROM resinconfigurations;
INSERT INTO resinconfigurations (mtype, steptype, id) VALUES
 ('IX','STEP1','SAC'),
 ('IX','STEP1','WAC/SAC'),
 ('IX','STEP2','SBA');

DELETE FROM arrangementtypes;
INSERT INTO arrangementtypes (mtype, id) VALUES
 ('IX','SINGLE'),
 ('IX','LEAD-LAG'),
 ('MB','MIXED');

DELETE FROM applicationconfigurationoptions;
INSERT INTO applicationconfigurationoptions (mtype, arrangement, applicationid, config) VALUES
 ('IX','SINGLE',1,'WAC/SAC'),
 ('IX','SINGLE',1,'wac'),
 ('IX','SINGLE',1,'WAC/SAC'),
 ('IX','SINGLE',2,'SAC'),
 ('IX','SINGLE',2,'WAC'),
 ('IX','SINGLE',2,'WAC-SAC'),
 ('IX','SINGLE',2,'SBA'),
 ('IX','SINGLE',2,'WBA'),
 ('IX','SINGLE',2,'WBA/SBA'),
 ('IX','SINGLE',2,'WBA-SBA'),
 ('IX','LEAD-LAG',2,'SAC');

DELETE FROM applicationsettings;
INSERT INTO applicationsettings (mtype, applicationid, steptype, name, defaultvalue) VALUES
 ('IX',1,'STEP1','flow','12.5'),
 ('IX',2,'STEP1','flow','8');

DELETE FROM applicationtypes;
INSERT INTO applicationtypes (mtype, id, applicationtype) VALUES
 ('IX',1,'Softening'),
 ('IX',2,'Demineralisation'),
 ('MB',7,'Polishing');

DELETE FROM ionpassages;
INSERT INTO ionpassages (mtype, elementname, ionid, ipc) VALUES
 ('IX','EL1','Na',0.1),
 ('IX','EL1','Cl',0.2),
 ('IX','EL1','Na',0.3),
 ('RO','-','Na',0.05),
 ('RO','-','Ca',0.01),
 ('RO','E8','Na',0.02);

-- Ion exchange: regeneration, chemicals, formulas --------------------------
DELETE FROM functions;
INSERT INTO functions (mtype, fname, ftype, xparam, xminval, xmaxval, formula, a0, a1, a2, a3, a4, a5, a6, a7, a8, a9) VALUES
 ('IX','OC_SOFT','FORMULA','temp',5,80,'a0+a1*x',1.5,0.02,0,0,0,0,0,0,0,0.9),
 ('IX','OC_SALT','POLY','salt',0,300,'a0+a1*x+a2*x^2',0.1,0.2,0.3,0.4,0.5,0.6,0.7,0.8,0.9,1.0),
 ('IX','OC_TAB','LOOKUP','conc',1,2,'ignored',9,9,9,9,9,9,9,9,9,9),
 ('IX','OC_TEMP2','FORMULA','temp',0,100,'a0*x',2,0,0,0,0,0,0,0,0,0),
 ('MB','OC_MB','FORMULA','flow',0,10,'x',0,0,0,0,0,0,0,0,0,0);

DELETE FROM formulas2;
INSERT INTO formulas2 (mtype, processid, resin, regId, fname, frefname, fseqno) VALUES
 ('IX','SOFT','ResA','NaCl','OC','OC_SALT',2),
 ('IX','SOFT','ResA','NaCl','OC','OC_SOFT',1),
 ('IX','SOFT','ResA','NaCl','OC','OC_TAB',3),
 ('IX','SOFT','ResA','NaCl','OC','OC_MISSING',4),
 ('IX','DEMIN','ResW','HCl','OC','OC_SOFT',1),
 ('IX','DEMIN','ResW','HCl','OC','OC_SOFT',2);

DELETE FROM tabulars;
INSERT INTO tabulars (mtype, refid, tname, xval, yval, tseqno) VALUES
 ('IX','-','OC_TAB',10,1.0,2),
 ('IX','-','OC_TAB',0,0.5,1),
 ('IX','R1','OC_TAB',5,9.9,1),
 ('IX','-','OC_TAB',20,1.5,3),
 ('MB','-','OC_TAB',1,1,1);

DELETE FROM bedexpansion;
INSERT INTO bedexpansion (resin, formula, a0, a1) VALUES
 ('ResA','a0*x^a1',0.5,1.2),
 ('ResB','',1,1);

DELETE FROM mvfunctions;
INSERT INTO mvfunctions (mtype, mvfname, xparam, p1name, p2name) VALUES
 ('IX','MV1','temp','p1','p2'),
 ('IX','MVDUP','temp','a','b'),
 ('IX','MVDUP','temp','c','d');

DELETE FROM mvgridfuncs;
INSERT INTO mvgridfuncs (mtype, mvfname, fname, p1seqno, p2seqno) VALUES
 ('IX','MV1','F22',2,2),
 ('IX','MV1','F11',1,1),
 ('IX','MV1','F21',2,1),
 ('IX','MV1','F12',1,2);

DELETE FROM mvgridpoints;
INSERT INTO mvgridpoints (mtype, mvfname, pname, pvalue, pseqno) VALUES
 ('IX','MV1','p1',20.0,2),
 ('IX','MV1','p1',10.0,1),
 ('IX','MV1','p2',5.0,1);

DELETE FROM regenerants;
INSERT INTO regenerants (mtype, regid, regkind, regmol, regname, regxml, status) VALUES
 ('IX','NaCl','SALT',58.44,'Sodium chloride','<reg id="NaCl"/>','D'),
 ('IX','KCl','SALT',74.55,'Potassium chloride','<reg id="KCl"/>','A'),
 ('IX','HCl','ACID',36.46,'Hydrochloric acid','<reg id="HCl"/>','A'),
 ('IX','H2SO4','ACID',98.08,'Sulphuric acid','<reg id="H2SO4"/>','N'),
 ('MB','NaOH','BASE',40.0,'Caustic soda','<reg/>','D');

DELETE FROM conditioners;
INSERT INTO conditioners (mtype, condid, condkind, regkind, regmol, regname, regxml, status) VALUES
 ('IX','C2','RINSE','SALT',40.0,'Conditioner two','<c id="C2"/>','D'),
 ('IX','C1','RINSE','SALT',41.0,'Conditioner one','<c id="C1"/>','D'),
 ('IX','C3','CONDI','ACID',42.0,'Conditioner three','<c id="C3"/>','N'),
 ('IX','C4','CONDI','SALT',43.0,'Conditioner four','<c id="C4"/>','A');

DELETE FROM regseqtypes;
INSERT INTO regseqtypes (mtype, id, label, velocityinputallowed, timeinputallowed, status) VALUES
 ('IX','REGSEQ_REG','Regeneration',2,1,'A'),
 ('IX','REGSEQ_BW','Backwash',1,0,'D'),
 ('IX','DUP','Dup A',1,1,'A'),
 ('IX','DUP','Dup B',1,1,'A');

DELETE FROM regseqdirections;
INSERT INTO regseqdirections (mtype, id, label, status) VALUES
 ('IX','UP','Upflow','A'),
 ('IX','DOWN','Downflow','D'),
 ('MB','UP','Up','A');

DELETE FROM regseqmediums;
INSERT INTO regseqmediums (mtype, id, label, medium, status, seqno) VALUES
 ('IX','RAW','Raw water','RAWW','A',2),
 ('IX','DECAT','Decationised water','DECW','D',1),
 ('IX','HIDDEN','Hidden medium','HID','N',3),
 ('IX','TWICE','Twice A','TW1','A',4),
 ('IX','TWICE','Twice B','TW2','A',5);

DELETE FROM regseqtypetomediums;
INSERT INTO regseqtypetomediums (regseqtype, medium) VALUES
 ('REGSEQ_BW','RAW'),
 ('REGSEQ_BW','DECAT'),
 ('REGSEQ_BW','HIDDEN'),
 ('REGSEQ_REG','RAW');

DELETE FROM backwashmediums;
INSERT INTO backwashmediums (mtype, id, label, status) VALUES
 ('IX','BW1','Water','A'),
 ('IX','BW2','Air','N');

DELETE FROM mediums;
INSERT INTO mediums (mtype, ionid1, medium1, ionid2, medium2, mseqno, kbvalue) VALUES
 ('CP','Na','NaOH','OH','NaOH',2,0.1),
 ('CP','Ca','Ca(OH)2','OH','Ca(OH)2',1,0.2),
 ('IX','Na','NaCl','Cl','NaCl',1,0.3);

DELETE FROM mixedregensconcentrations;
INSERT INTO mixedregensconcentrations (mtype, regid, id, label, conc1, conc2) VALUES
 ('IX','MIX','C50','50/50',0.5,0.5),
 ('IX','MIX','C70','70/30',0.7,0.3),
 ('IX','NaCl','C10','10 %',0.1,0);

-- Module type NUL: rows with a NULL cell, so that the row queries that
-- report a bad cell by row and column can be seen doing so.
INSERT INTO resins (mtype, processid, resin, resinkind, resintype, rseqno, status) VALUES
 ('NUL','SOFT','ResNullKind',NULL,'SAC',1,'A'),
 ('NUL','SOFT','ResNullType','CAT',NULL,2,'A');
INSERT INTO processoptions (mtype, processid, config, optionid, allowed, changeable, defaultvalue) VALUES
 ('NUL','SOFT','CFG1','OPTN',1,NULL,0);
INSERT INTO resinconfigurations (mtype, steptype, id) VALUES
 ('NUL','STEP1',NULL);
INSERT INTO regseqmediums (mtype, id, label, medium, status, seqno) VALUES
 ('NUL','NULLMED',NULL,NULL,'A',1);
INSERT INTO regseqtypetomediums (regseqtype, medium) VALUES
 ('REGSEQ_NUL','NULLMED');

-- Module type DUP: two rows where a single-value read takes the first one.
INSERT INTO processes (mtype, processid, description) VALUES
 ('DUP','P1','First description'),
 ('DUP','P1','Second description');
INSERT INTO regenerants (mtype, regid, regkind, regmol, regname, regxml, status) VALUES
 ('DUP','R1','SALT',10.5,'First','<reg/>','A'),
 ('DUP','R1','SALT',20.5,'Second','<reg/>','A');
INSERT INTO settings (mtype, processid, resin, regid, vname, vtype, vunit, vdefault, vrange, vminval, vmaxval) VALUES
 ('DUP','-','EDUP','-','element.size','double','mm','100.5','',0,0),
 ('DUP','X','EDUP','-','element.size','double','mm','200.5','',0,0);

-- Water chemistry ---------------------------------------------------------
DELETE FROM periodicsystem;
INSERT INTO periodicsystem (element, name, atomicmass, atomicnumber, class, electronconfig, group1, group2, period, state, oxidationnumbers, oxnumbercommon) VALUES
 ('O','Oxygen',15.999,8,'Nonmetal','[He] 2s2 2p4',16,'VIA',2,'gas','-2',-2),
 ('H','Hydrogen',1.008,1,'Nonmetal','1s1',1,'IA',1,'gas','+1,-1',1),
 ('Ca','Calcium',40.078,20,'Alkaline earth metal','[Ar] 4s2',2,'IIA',4,'solid','+2',2),
 ('C','Carbon',12.011,6,'Nonmetal','[He] 2s2 2p2',14,'IVA',2,'solid','+4,-4',4);

DELETE FROM feedmediums;
INSERT INTO feedmediums (rowid, mtype, id, name, tempmin, tempmax, density) VALUES
 (1,'IX','WATER','Water',0,100,1000),
 (2,'IX','SUGAR','Sugar solution',10,80,1100),
 (3,'IX','DUPM','Duplicate one',0,50,900),
 (4,'IX','DUPM','Duplicate two',0,60,950);

DELETE FROM inputmodetofeedmedium;
INSERT INTO inputmodetofeedmedium (mtype, inputmode, medium) VALUES
 ('IX','INPUT_ORGANICS','SUGAR'),
 ('IX','INPUT_IONS','WATER'),
 ('IX','INPUT_IONS','SUGAR'),
 ('MB','INPUT_IONS','WATER');

DELETE FROM unitsets;
INSERT INTO unitsets (unitset, unit) VALUES
 ('IONS','mg/l'),
 ('IONS','meq/l'),
 ('IONS','ppm CaCO3'),
 ('GASES','mg/l');

DELETE FROM ions;
INSERT INTO ions (ionid, ionkind, valency, meqlconv, molweight, condcoef, ionname, ionxml) VALUES
 ('Na','CATION',1,22.99,22.99,2.1,'Sodium','<ion id="Na"/>'),
 ('Ca','CATION',2,20.04,40.08,2.6,'Calcium','<ion id="Ca"/>'),
 ('Cl','ANION',-1,35.45,35.45,2.1,'Chloride','<ion id="Cl"/>'),
 ('SO4','ANION',-2,48.03,96.06,1.5,'Sulphate','<ion id="SO4"/>');

DELETE FROM liquidtypes;
INSERT INTO liquidtypes (id, liquidtype) VALUES
 (1,'Water'),
 (2,'Sugar solution');

DELETE FROM liquidsettings;
INSERT INTO liquidsettings (mtype, liquidtype, name, type, unit, defaultval, range, minval, maxval) VALUES
 ('IX',1,'temp','double','°C','20','0-100',0,100),
 ('IX',2,'temp','double','°C','60','10-80',10,80),
 ('IX',1,'dup','double','','1','',0,1),
 ('IX',1,'dup','double','','2','',0,2);

DELETE FROM organics;
INSERT INTO organics (mtype, id, name, seqno) VALUES
 ('IX','TOC','Total organic carbon',2),
 ('IX','COD','Chemical oxygen demand',1),
 ('MB','TOC','Total organic carbon',1);

DELETE FROM watertypes;
INSERT INTO watertypes (watertype, status, description) VALUES
 ('SW','A','Surface water'),
 ('WW','A','Waste water'),
 ('GW','D','Ground water');

DELETE FROM watertypemapping;
INSERT INTO watertypemapping (watertype, mtype, seqno) VALUES
 ('GW','UF',2),
 ('SW','UF',1),
 ('WW','RO',1);

DELETE FROM brixtoviscosity;
INSERT INTO brixtoviscosity (brix, temperature, viscosity) VALUES
 (15,20,1.9),
 (10,30,1.2),
 (10,20,1.5),
 (15,30,1.6);

-- Two descriptions of one water type: the first one is read.
INSERT INTO watertypes (watertype, status, description) VALUES
 ('DUPW','A','First water'),
 ('DUPW','A','Second water');

-- Membranes ---------------------------------------------------------------
DELETE FROM membranes;
INSERT INTO membranes (mtype, elementname, elementtype, status) VALUES
 ('RO','E8','BW','A'),
 ('RO','E4','SW','D'),
 ('RO','E6','BW','A'),
 ('RO','EHid','BW','N'),
 ('RO','EMiss','BW','A'),
 ('UF','UF1','PES','A'),
 ('UF','UF2','PVDF','D'),
 ('UF','UFN','PES','N');

DELETE FROM membrane_element_mapping;
INSERT INTO membrane_element_mapping (mtype, element, mapping) VALUES
 ('RO','BW','BWRO'),
 ('NF','BW','BWNF');

DELETE FROM chemicals;
INSERT INTO chemicals (id, mtype, name, ctype) VALUES
 (1,'UF','NaOCl','CHLORINE'),
 (2,'UF','HCl','ACID'),
 (3,'UF','NaOH','BASIC'),
 (4,'UF','H2SO4','ACID'),
 (5,'RO','HCl','ACID');

DELETE FROM chemicalcaracteristics;
INSERT INTO chemicalcaracteristics (id, concentrationAsDeliveredProzent, concentrationAsDelivered, concentrationAsApplied, density) VALUES
 (1,12.5,150,0.02,1.2),
 (2,30,360,0.5,1.15),
 (3,50,760,0.4,1.52),
 (5,33,400,0.6,1.16);

DELETE FROM chemicaldisplaynames;
INSERT INTO chemicaldisplaynames (id, displayname, displayname_short) VALUES
 (1,'Sodium hypochlorite','NaOCl'),
 (2,'Hydrochloric acid','HCl'),
 (3,'Caustic soda','NaOH');

DELETE FROM ufmaintenancecleaningfrequency;
INSERT INTO ufmaintenancecleaningfrequency (watertype, quality_min, quality_max, acidfrequency, basicfrequency, chlorinefrequency) VALUES
 ('SW',10,20,4,5,6),
 ('SW',0,10,1,2,3),
 ('SW',20,50,7,8,9),
 ('GW',5,15,0.5,0.25,0.125);

-- Water library -----------------------------------------------------------
DELETE FROM waterlibcategories;
INSERT INTO waterlibcategories (id, category, userEntry) VALUES
 (1,'Surface water',0),
 (2,'Ground water',1),
 (3,'Sea water',2);

DELETE FROM waterlibcountries;
INSERT INTO waterlibcountries (id, category, country, userEntry) VALUES
 (10,1,'Germany',0),
 (11,1,'France',0),
 (12,2,'Germany',0);

DELETE FROM waterlibwaters;
INSERT INTO waterlibwaters (id, category, country, place, name, userEntry) VALUES
 (100,1,10,'Berlin','River',0),
 (101,1,10,'Aachen','Lake',0),
 (102,1,11,'Paris','River',0),
 (103,2,12,'Munich','Well',0),
 (104,1,99,'Nowhere','Orphan',0);

DELETE FROM waterlibattr;
INSERT INTO waterlibattr (water, name, label, value, unit) VALUES
 (100,'Feed/Na','Sodium','12.5','mg/l'),
 (100,'Feed/Ca','Calcium','40','mg/l'),
 (102,'Feed/Na','Sodium','3','mg/l');

-- System tables -----------------------------------------------------------
DELETE FROM global_params WHERE pname IN ('delvaris.buildno','delv.url2.dlsetup','msds.language.repl','dup.param');
INSERT INTO global_params (pname, ptype, pvalue) VALUES
 ('delvaris.buildno','long','12345678901234'),
 ('delv.url2.dlsetup','string','https://downloads.example.invalid/setup'),
 ('msds.language.repl','string','en:EN|de:DE'),
 ('dup.param','string','first'),
 ('dup.param','string','second');

DELETE FROM units;
INSERT INTO units (utsid, unitid, unit, factor, summand, unitxml) VALUES
 ('SI','TEMP','°C',1,0,'<unit/>'),
 ('US','TEMP','°F',1.8,32,'<unit/>'),
 ('SI','FLOW','m3/h',1,0,''),
 ('US','FLOW','gpm',4.402868,0,'');

DELETE FROM unitsystems;
INSERT INTO unitsystems (id, label) VALUES
 ('SI','Metric'),
 ('US','US customary');

DELETE FROM available_languages;
INSERT INTO available_languages (l_short, lcid, name_english, dir) VALUES
 ('en','en_GB','English','ltr'),
 ('de','de_DE','German','ltr');

DELETE FROM languages;
INSERT INTO languages (lc2, name) VALUES
 ('en','English'),
 ('de','Deutsch');

DELETE FROM locales;
INSERT INTO locales (lcid, lversion, selectable, printable, direction, fonttype, fontfamily, name_english, name_native) VALUES
 ('en_US',2,'Y','Y','ltr','ttf','DejaVu Sans','English (US)','English (US)'),
 ('de_DE',1,'Y','Y','ltr','ttf','DejaVu Sans','German','Deutsch'),
 ('en_GB',1,'N','Y','ltr','ttf','DejaVu Sans','English (UK)','English (UK)');

DELETE FROM countries;
INSERT INTO countries (cc2, name) VALUES
 ('FR','France'),
 ('DE','Germany'),
 ('AT','Austria');

DELETE FROM currencies;
INSERT INTO currencies (currency, name) VALUES
 ('USD','US Dollar'),
 ('EUR','Euro');

DELETE FROM modules;
INSERT INTO modules (mtype, mfile, selectable, description) VALUES
 ('RO','modro','Y','Reverse osmosis'),
 ('IX','modix','Y','Ion exchange'),
 ('IX','modix','Y','Ion exchange'),
 ('AX','modax','N','Hidden module');

DELETE FROM modulenames;
INSERT INTO modulenames (mtype, shorthandle, description) VALUES
 ('RO','RO','Reverse osmosis'),
 ('IX','IX','Ion exchange'),
 ('IX','IX2','Ion exchange again');

DELETE FROM messages;
INSERT INTO messages (mtype, msgid, msgtext) VALUES
 ('RO',1,'Feed pressure too high'),
 ('RO',2,'Recovery too low'),
 ('IX',1,'Bed too shallow');

DELETE FROM scripts;
INSERT INTO scripts (pkgname, pkgbody) VALUES
 ('init','select 1;');

DELETE FROM checksums;
INSERT INTO checksums (mtype, filegroup, filename, checksum) VALUES
 ('RO','xslt','ro.xsl','0123456789abcdef0123456789abcdef'),
 ('RO','img','ro.png','fedcba9876543210fedcba9876543210'),
 ('IX','xslt','ix.xsl','00112233445566778899aabbccddeeff');

DELETE FROM attributes;
INSERT INTO attributes (mtype, vclass, vname, vtype, vunit, vdefault) VALUES
 ('RO','Feed','temp','double','°C','25'),
 ('RO','Feed','flow','double','m3/h','100'),
 ('RO','Pass','recovery','double','%','75'),
 ('IX','Feed','temp','double','°C','20');

DELETE FROM projectsamples;
INSERT INTO projectsamples (id, content) VALUES
 ('DEFAULT_SAMPLES', X'3C73616D706C65733E00AB3C2F73616D706C65733E'),
 ('OTHER', X'00');

DELETE FROM graphics;
INSERT INTO graphics (mtype, id, filename) VALUES
 ('IX','OVERVIEW','ix_overview.svg'),
 ('RO','OVERVIEW','ro_overview.svg');

DELETE FROM graphicsconfigs;
INSERT INTO graphicsconfigs (configid, textid, type, value, precision, displayUnit, liquid, step, filter, compartment, component) VALUES
 ('CFG_A','t1','T_DETAIL','Feed/flow',2,1,0,1,-1,-1,-1),
 ('CFG_A','t2','T_TEXT','Plant',0,0,-1,-1,-1,-1,-1),
 ('CFG_B','t3','T_DETAIL_REPLACE','Feed/type',0,2,0,2,3,4,5),
 ('CFG_C','t4','T_DETAIL','Pass/flux',1,0,0,3,-1,-1,-1),
 ('X''Y','t5','T_TEXT','quoted id',0,0,-1,-1,-1,-1,-1);

DELETE FROM graphics_txt_replacements;
INSERT INTO graphics_txt_replacements (id, text) VALUES
 ('TYPE_A','Type A'),
 ('TYPE_B','Type B');

-- Reports and what-if -----------------------------------------------------
DELETE FROM reports;
INSERT INTO reports (mtype, reportid, reportname, xsltfile) VALUES
 ('RO',2,'Full report','ro_full.xsl'),
 ('RO',1,'Short report','ro_short.xsl'),
 ('IX',1,'Ion exchange report','ix.xsl');

DELETE FROM pagelist;
INSERT INTO pagelist (mtype, reportid, pageseq, pagestate, pagemask, optional, pagetitle) VALUES
 ('RO',1,2,1,3,0,'Design'),
 ('RO',1,1,1,1,1,'Cover'),
 ('RO',1,3,0,7,2,'Appendix'),
 ('IX',1,1,1,1,0,'Cover'),
 ('IX',2,1,1,1,0,'Orphan page');

DELETE FROM whatifdetails;
INSERT INTO whatifdetails (id, mtype, label, detail, liquidid, stepid, filterid, compartid, compid, type) VALUES
 (1,'RO','Feed flow','Feed/flow',0,1,-1,-1,-1,'double'),
 (2,'RO','Recovery','Pass/recovery',0,1,-1,-1,-1,'percent'),
 (3,'RO','Temperature','Feed/temp',0,1,-1,-1,-1,'temperature'),
 (4,'RO','Pressure','Pass/pressure',0,-2,-1,-1,-1,'pressure'),
 (5,'RO','Flux','Pass/flux',0,2,1,2,3,'flux'),
 (6,'IX','Bed','Filter/bed',0,1,-1,-1,-1,'double'),
 (7,'RO','Twin A','Pass/twin',0,1,-1,-1,-1,'double'),
 (7,'RO','Twin B','Pass/twin',0,1,-1,-1,-1,'double'),
 (8,'RO','Same','Pass/same',0,1,-1,-1,-1,'double'),
 (8,'RO','Same','Pass/same',0,1,-1,-1,-1,'double');

DELETE FROM whatiftables;
INSERT INTO whatiftables (rowid, mtype, tablename, detail1, detail2) VALUES
 (1,'RO','FLOW',1,2),
 (2,'RO','FLOW',3,4),
 (3,'RO','FLOW',1,5),
 (4,'RO','FLOW',1,99),
 (5,'RO','FLOW',1,6),
 (6,'RO','OTHER',3,1),
 (7,'RO','FLOW',4,4),
 (8,'IX','FLOW',6,6),
 (9,'RO','TWINS',7,8);

-- Product selection and cross reference ------------------------------------
-- Application tree (nested sets):
--   1 All [1,18]
--     2 Water [2,13]: 6 Softening [3,4], 7 Demin [5,12]: 8 Condensate [6,7],
--                                                       10 Polishing [8,11]: 11 Condensate [9,10]
--     3 Food [14,17]: 9 Sugar [15,16]
DELETE FROM productscout;
INSERT INTO productscout (nodeid, parentid, nodelevel, lvisit, rvisit, application) VALUES
 (1,0,0,1,18,'All'),
 (2,1,1,2,13,'Water'),
 (6,2,2,3,4,'Softening'),
 (7,2,2,5,12,'Demin'),
 (8,7,3,6,7,'Condensate'),
 (10,7,3,8,11,'Polishing'),
 (11,10,4,9,10,'Condensate'),
 (3,1,1,14,17,'Food'),
 (9,3,2,15,16,'Sugar');

DELETE FROM productinfo;
INSERT INTO productinfo (prodid, prodname, prodtype) VALUES
 ('101','Resin One','SAC'),
 ('102','Resin Two','WBA'),
 ('103','Resin Three','SBA'),
 ('104','Unused Resin','MB');

DELETE FROM productuse;
INSERT INTO productuse (prodid, produse) VALUES
 ('101',6),
 ('101',8),
 ('102',8),
 ('102',11),
 ('103',9),
 ('103',10);

DELETE FROM competitor_products;
INSERT INTO competitor_products (cpsupplier, cpname) VALUES
 ('Acme','AX-1'),
 ('Acme','AX-2'),
 ('Bolt','B-7'),
 ('Bolt','B-9');

DELETE FROM competitor_to_cvt_products;
INSERT INTO competitor_to_cvt_products (cpsupplier, cpname, cvtproductid, equivalent) VALUES
 ('Acme','AX-1','102','full'),
 ('Acme','AX-2','101','partial'),
 ('Bolt','B-7','103','full');

DELETE FROM cmp_attributes;
INSERT INTO cmp_attributes (mtype, attrid, attrname, attrtype, attrunit, passid, streamid, seqno, nodeid, status, description) VALUES
 ('RO',30,'flux','double','l/m2h',1,2,3,2,'D','Average flux'),
 ('RO',10,'flow','double','m3/h',1,1,1,2,'A','Feed flow'),
 ('RO',20,'tds','double','mg/l',1,3,2,3,'d','Permeate TDS'),
 ('RO',40,'secret','double','',1,1,4,3,'N','Never shown'),
 ('UF',10,'flow','double','m3/h',1,1,1,1,'A','UF flow');

DELETE FROM cmp_attributetree;
INSERT INTO cmp_attributetree (mtype, nodeid, parentid, nodelevel, haschildren, description) VALUES
 ('RO',3,1,1,0,'Permeate'),
 ('RO',1,0,0,2,'All attributes'),
 ('RO',2,1,1,1,'Feed'),
 ('UF',1,0,0,0,'UF root');
