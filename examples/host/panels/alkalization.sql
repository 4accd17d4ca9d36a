-- What the alkalization dialog needs of the sample catalogue: a conditioning
-- module (module type CP, the test module library testcp) whose projects keep
-- the alkalization of their feed water in project-level details, its
-- settings, and the alkalizing agents it doses.

INSERT INTO modules (mtype, mfile, selectable, description) VALUES
 ('CP','testcp','Y','Conditioning (test library)');

-- The project's header, as the other test modules have it.
INSERT INTO attributes (mtype, vclass, vname, vtype, vunit, vdefault)
 SELECT 'CP', vclass, vname, vtype, vunit, CASE WHEN vname = 'mtype' THEN 'CP' ELSE vdefault END
 FROM attributes WHERE mtype = 'RO' AND vclass = 'project';

-- One feed: the feed calculation works out feed 1 (balancing, free CO2,
-- summary).
INSERT INTO attributes (mtype, vclass, vname, vtype, vunit, vdefault) VALUES
 ('CP','arrangement','feed.count','long','n/a','1'),
 ('CP','arrangement','calculate.blend','bool','n/a','false');

-- The alkalization of the feed water: what the dose is based on ("ph",
-- "cond" or "alk" for the amount), the agent (its ion-table key) and its
-- cation, the amount dosed, the target pH and conductivity at the
-- calculation temperature, the pH at the plant's and at the reference
-- temperature, and what the dose gives (ionised cation, hydroxide, the
-- cation a strong-acid cation exchanger removes).
INSERT INTO attributes (mtype, vclass, vname, vtype, vunit, vdefault) VALUES
 ('CP','liquid','alk.type','string','n/a','ph'),
 ('CP','liquid','alk.1.add.name','string','n/a','nh3'),
 ('CP','liquid','alk.1.name','string','n/a','nh4'),
 ('CP','liquid','alk.1.add.mgl','double','mg/l','0'),
 ('CP','liquid','alk.1.add.meql','double','meq/l','0'),
 ('CP','liquid','alk.ph','double','','9.2'),
 ('CP','liquid','alk.ph.plant','double','','0'),
 ('CP','liquid','alk.ph.ref','double','','0'),
 ('CP','liquid','alk.temp.plant','double','°C','25'),
 ('CP','liquid','alk.temp.ref','double','°C','25'),
 ('CP','liquid','alk.cond','double','uS/cm','0'),
 ('CP','liquid','alk.temp','double','°C','25'),
 ('CP','liquid','alk.1.mgl','double','mg/l','0'),
 ('CP','liquid','alk.1.meql','double','meq/l','0'),
 ('CP','liquid','alk.oh.mgl','double','mg/l','0'),
 ('CP','liquid','alk.oh.meql','double','meq/l','0'),
 ('CP','liquid','alk.sac.mgl','double','mg/l','0'),
 ('CP','liquid','alk.sac.meql','double','meq/l','0');

-- What the feed calculation and the fields read: the start values of a
-- water with the limits of its temperature (degrees Celsius) and pH, and the
-- pH range an alkalized water is dosed within.
WITH names(vname, vdefault, vminval, vmaxval) AS (VALUES ('temp.init','15',1,45), ('ph.range','7.5',0,14),
                                                         ('ph.range.alk','9.2',7,10.5), ('flow.rate.init','10',0,0),
                                                         ('tol.balance','2',0,0), ('kh.gsc.limit','30',0,0),
                                                         ('a2.a1a2.limit','40',0,0))
INSERT INTO settings (mtype, processid, resin, regid, vname, vtype, vunit, vdefault, vrange, vminval, vmaxval)
 SELECT 'CP', '-', '-', '-', vname, 'double', '', vdefault, '', vminval, vmaxval FROM names;

-- The agents: weak bases with the ion-table keys of the chemical and of its
-- cation, and the base constant Kb (mol/l, 25 degrees Celsius).
DELETE FROM mediums WHERE mtype = 'CP';
INSERT INTO mediums (mtype, ionid1, medium1, ionid2, medium2, mseqno, kbvalue) VALUES
 ('CP','nh3','Ammonia','nh4','Ammonium',1,1.8e-5),
 ('CP','mor','Morpholine','mor.plus','Morpholinium',2,3.1e-6),
 ('CP','eta','Ethanolamine','eta.plus','Ethanolammonium',3,3.2e-5);

-- The conductivity label in both unit systems (added only where missing).
WITH rows(utsid, unitid, unit) AS (VALUES ('iso','uS/cm','µS/cm'), ('us','uS/cm','µS/cm'))
INSERT INTO units (utsid, unitid, unit, factor, summand, unitxml)
 SELECT utsid, unitid, unit, 1, 0, '' FROM rows
 WHERE NOT EXISTS (SELECT 1 FROM units u WHERE u.utsid = rows.utsid AND u.unitid = rows.unitid);
