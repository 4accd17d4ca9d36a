-- The example host's modules: the test module libraries the build makes
-- (tests/modules), with the default details of their projects and waters.
-- The sample catalogue's own RO row names a library that is not there; the
-- factory takes the row whose file is installed.
INSERT INTO modules (mtype, mfile, selectable, description) VALUES
 ('BASE','testbase','N','Base module (test library)'),
 ('RO','testro','Y','Reverse osmosis (test library)');

INSERT INTO attributes (mtype, vclass, vname, vtype, vunit, vdefault) VALUES
 ('RO','project','mtype','string','n/a','RO'),
 ('RO','project','mversion','long','n/a','1'),
 ('RO','project','master.version','long','n/a','1'),
 ('RO','project','prj.no','string','n/a',''),
 ('RO','project','prj.date','date','n/a','2024-03-05'),
 ('RO','project','mod.date','date','n/a','2024-03-05'),
 ('RO','project','prj.title','string','n/a','Untitled'),
 ('RO','project','ac.agent','string','n/a',''),
 ('RO','project','status','long','n/a','0'),
 ('RO','project','status.high','long','n/a','0'),
 ('RO','project','msg.flags.1','long','n/a','0'),
 ('RO','project','msg.flags.2','long','n/a','0'),
 ('BASE','liquid','na.orig','double','n/a','0'),
 ('BASE','liquid','na.unit','string','n/a','mg/l'),
 ('BASE','liquid','temp','double','°C','25'),
 ('BASE','liquid','flow.rate','double','m3/h','0');

-- The units of the demonstration panel (aquahost --gui) in the unit systems
-- "iso" and "us".
INSERT INTO units (utsid, unitid, unit, factor, summand, unitxml) VALUES
 ('iso','m3/h','m³/h',1,0,''),
 ('iso','kPa','kPa',1,0,''),
 ('iso','°C','°C',1,0,''),
 ('iso','mg/l','mg/l',1,0,''),
 ('iso','ppm','ppm',1,0,''),
 ('us','m3/h','gpm',0.2271247,0,''),
 ('us','kPa','psi',6.894757,0,''),
 ('us','°C','°F',0.5555555555555556,-32,''),
 ('us','mg/l','mg/l',1,0,''),
 ('us','ppm','ppm',1,0,'');
