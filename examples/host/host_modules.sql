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
