-- The example host's modules: the test module libraries the build makes
-- (tests/modules), with the default details of their projects and waters and
-- the module settings their feed calculation reads. The sample catalogue's
-- own RO and IX rows name libraries that are not there; the factory takes the
-- row whose file is installed. The GUI tests build their catalogue from the
-- same rows.
INSERT INTO modules (mtype, mfile, selectable, description) VALUES
 ('BASE','testbase','N','Base module (test library)'),
 ('RO','testro','Y','Reverse osmosis (test library)'),
 ('IX','testix','Y','Ion exchange (test library)');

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
 ('RO','project','msg.flags.2','long','n/a','0');

-- Every water (the base module's groups "liquid" and "summary"): each ion as
-- entered (".orig" in the unit of ".unit") and in meq/l and mg/l, the free
-- ions' names, temperature, pH, flow, quality values and switches.
WITH ions(ion) AS (VALUES ('na'),('ca'),('mg'),('k'),('sr'),('ba'),('nh4'),('fe2'),('mn'),('al'),('x1'),('x2'),
                          ('cl'),('so4'),('co3'),('hco3'),('no3'),('f'),('sio2'),('b'),('po4'),('br'),('as3'),
                          ('as5'),('y1'),('y2'),('h.plus'),('oh.minus'),('co2')),
     forms(suffix, vtype, vunit, vdefault) AS (VALUES ('.meql','double','meq/l','0'), ('.mgl','double','mg/l','0'),
                                                      ('.orig','double','','0'), ('.unit','string','n/a','mg/l'))
INSERT INTO attributes (mtype, vclass, vname, vtype, vunit, vdefault)
 SELECT 'BASE', 'liquid', ion || suffix, vtype, vunit, vdefault FROM ions CROSS JOIN forms;

INSERT INTO attributes (mtype, vclass, vname, vtype, vunit, vdefault) VALUES
 ('BASE','liquid','na.plus.meql','double','meq/l','0'),
 ('BASE','liquid','na.plus.mgl','double','mg/l','0'),
 ('BASE','liquid','cl.plus.meql','double','meq/l','0'),
 ('BASE','liquid','cl.plus.mgl','double','mg/l','0'),
 ('BASE','liquid','x1.name','string','n/a',''),
 ('BASE','liquid','x2.name','string','n/a',''),
 ('BASE','liquid','y1.name','string','n/a',''),
 ('BASE','liquid','y2.name','string','n/a',''),
 ('BASE','liquid','temp','double','°C','25'),
 ('BASE','liquid','temp.orig','double','°C','25'),
 ('BASE','liquid','temp.unit','string','n/a','°C'),
 ('BASE','liquid','ph','double','','7'),
 ('BASE','liquid','flow.rate','double','m3/h','0'),
 ('BASE','liquid','flow.fraction','double','','0'),
 ('BASE','liquid','tds.short','double','mg/l','0'),
 ('BASE','liquid','cond.short','double','','0'),
 ('BASE','liquid','tds','double','mg/l','0'),
 ('BASE','liquid','tss','double','mg/l','0'),
 ('BASE','liquid','turbidity','double','','0'),
 ('BASE','liquid','cond','double','','0'),
 ('BASE','liquid','cond25','double','','0'),
 ('BASE','liquid','toc','double','mg/l','0'),
 ('BASE','liquid','p.osmotic','double','kPa','0'),
 ('BASE','liquid','ionic.strength','double','','0'),
 ('BASE','liquid','sdi','double','','0'),
 ('BASE','liquid','sum.c.meql','double','meq/l','0'),
 ('BASE','liquid','sum.a.meql','double','meq/l','0'),
 ('BASE','liquid','fe.total','double','mg/l','0'),
 ('BASE','liquid','cl.free','double','mg/l','0'),
 ('BASE','liquid','h2s','double','mg/l','0'),
 ('BASE','liquid','hg','double','mg/l','0'),
 ('BASE','liquid','fe2fe3','double','mg/l','0'),
 ('BASE','liquid','heavymetals','double','mg/l','0'),
 ('BASE','liquid','h2o2','double','mg/l','0'),
 ('BASE','liquid','hg.enabled','bool','n/a','false'),
 ('BASE','liquid','fe2fe3.enabled','bool','n/a','false'),
 ('BASE','liquid','heavymetals.enabled','bool','n/a','false'),
 ('BASE','liquid','tss.enabled','bool','n/a','false'),
 ('BASE','liquid','cl.free.enabled','bool','n/a','false'),
 ('BASE','liquid','h2o2.enabled','bool','n/a','false'),
 ('BASE','liquid','analysis.extended','bool','n/a','false'),
 ('BASE','liquid','balance.auto','bool','n/a','true'),
 ('BASE','liquid','balance.ph','bool','n/a','false'),
 ('BASE','liquid','calculate.co2','bool','n/a','false'),
 ('BASE','liquid','analysis.type','string','n/a','FULL'),
 ('BASE','liquid','water.type','string','n/a','WT_UNKNOWN'),
 ('BASE','liquid','water.source','string','n/a',''),
 ('BASE','liquid','country','string','n/a',''),
 ('BASE','liquid','comments','string','n/a','');

WITH names(name) AS (VALUES ('a1'),('a2'),('a3'),('gh'),('gs'),('gsc'),('gsa'),('alk'),('mono_gsc'),('ca_gsc'),
                            ('na_gsc'),('kh_gsc'),('mg_gh'),('kh_gh'),('so4_a1'),('sio2_a2'),('a2_a1a2'),
                            ('conc.ca.mg'),('conc.sr'),('conc.ba'))
INSERT INTO attributes (mtype, vclass, vname, vtype, vunit, vdefault)
 SELECT 'BASE', 'summary', name, 'double', '', '0' FROM names;

-- The ion-exchange module (module type IX): the project's header, its
-- arrangement and regeneration, the blend's analysis at project level (meq/l),
-- and the groups of the design tree and of a regeneration step.
INSERT INTO attributes (mtype, vclass, vname, vtype, vunit, vdefault) VALUES
 ('IX','project','mtype','string','n/a','IX'),
 ('IX','project','mversion','long','n/a','1'),
 ('IX','project','master.version','long','n/a','1'),
 ('IX','project','prj.no','string','n/a',''),
 ('IX','project','prj.date','date','n/a','2024-03-05'),
 ('IX','project','mod.date','date','n/a','2024-03-05'),
 ('IX','project','prj.title','string','n/a','Untitled'),
 ('IX','project','ac.agent','string','n/a',''),
 ('IX','project','status','long','n/a','0'),
 ('IX','project','status.high','long','n/a','0'),
 ('IX','project','msg.flags.1','long','n/a','0'),
 ('IX','project','msg.flags.2','long','n/a','0'),
 ('IX','project','unit.system','string','n/a',''),
 ('IX','project','round.system','string','n/a',''),
 ('IX','project','regseq.remarks','string','n/a',''),
 ('IX','project','qbrutto','double','m3/h','0'),
 ('IX','project','lz','double','h','0'),
 ('IX','project','wbrutto','double','m3','0'),
 ('IX','arrangement','type','string','n/a','SINGLE'),
 ('IX','arrangement','number.steps','long','n/a','0'),
 ('IX','arrangement','feed.count','long','n/a','1'),
 ('IX','arrangement','calculate.blend','bool','n/a','false'),
 ('IX','arrangement','recalculate','bool','n/a','false'),
 ('IX','arrangement','calculate.qbrutto','bool','n/a','false'),
 ('IX','regeneration','reg.type','string','n/a','CO'),
 ('IX','regeneration','cyclerinse','bool','n/a','false'),
 ('IX','liquid','temp','double','°C','25'),
 ('IX','liquid','ph','double','','7'),
 ('IX','step','number.components','long','n/a','0'),
 ('IX','step','wqsio2','double','mg/l','0'),
 ('IX','step','wqsio2.info','double','mg/l','0'),
 ('IX','step','wqws','double','','0'),
 ('IX','step','wqws.info','double','','0'),
 ('IX','step','wqlf','double','','0'),
 ('IX','step','wqlf.info','double','','0'),
 ('IX','stepcomp','has.conditioning','bool','n/a','false'),
 ('IX','compartment','count','long','n/a','1'),
 ('IX','compcomp','vol.total','double','m3','0'),
 ('IX','regseqstep','type','string','n/a',''),
 ('IX','regseqstep','medium','string','n/a',''),
 ('IX','regseqstep','direction','string','n/a','UP'),
 ('IX','regseqstep','active','bool','n/a','true'),
 ('IX','regseqstep','removeable','bool','n/a','false'),
 ('IX','regseqstep','lastinput','long','n/a','0'),
 ('IX','regseqstep','v','double','m/h','0'),
 ('IX','regseqstep','q','double','m3/h','0'),
 ('IX','regseqstep','t','double','h','0'),
 ('IX','regseqstep','t.minutes','double','min','0'),
 ('IX','regseqstep','vol','double','m3','0'),
 ('IX','regseqstep','bv','double','','0'),
 ('IX','regseqstep','q.bv','double','','0');

WITH names(name, vunit) AS (VALUES ('na','meq/l'),('ca','meq/l'),('mg','meq/l'),('k','meq/l'),('sr','meq/l'),
                                   ('ba','meq/l'),('nh4','meq/l'),('fe2','meq/l'),('mn','meq/l'),('al','meq/l'),
                                   ('x1','meq/l'),('x2','meq/l'),('cl','meq/l'),('so4','meq/l'),('co3','meq/l'),
                                   ('hco3','meq/l'),('no3','meq/l'),('f','meq/l'),('sio2','meq/l'),('b','meq/l'),
                                   ('po4','meq/l'),('br','meq/l'),('as3','meq/l'),('as5','meq/l'),('y1','meq/l'),
                                   ('y2','meq/l'),('y3','meq/l'),('co2','meq/l'),('hplus','meq/l'),
                                   ('ohminus','meq/l'),('sumc','meq/l'),('suma','meq/l'),('toc','mg/l'),
                                   ('a1','meq/l'),('a2','meq/l'),('a3','meq/l'),('gh','meq/l'),('gs','meq/l'),
                                   ('gsc','meq/l'),('gsa','meq/l'),('co2.nk','meq/l'),('ca_gsc',''),('na_gsc',''),
                                   ('kh_gsc',''),('mg_gh',''),('kh_gh',''),('so4_a1',''),('sio2_a2',''),
                                   ('a2_a1a2',''),('a1_a3',''),('a2nr_a3',''),('mono_gsc',''),('so4_gsa',''),
                                   ('alkalinity',''))
INSERT INTO attributes (mtype, vclass, vname, vtype, vunit, vdefault)
 SELECT 'IX', 'liquid', name, 'double', vunit, '0' FROM names;

-- What the modules' feed calculation and the start state of a water read.
WITH modules(mtype) AS (VALUES ('RO'),('IX')),
     names(vname, vdefault) AS (VALUES ('temp.init','15'),('ph.range','7.5'),('flow.rate.init','10'),
                                       ('tol.balance','2'),('kh.gsc.limit','30'),('a2.a1a2.limit','40'))
INSERT INTO settings (mtype, processid, resin, regid, vname, vtype, vunit, vdefault, vrange, vminval, vmaxval)
 SELECT mtype, '-', '-', '-', vname, 'double', '', vdefault, '', 0, 0 FROM modules CROSS JOIN names;

-- The units of the demonstration panel, of the test modules' details and of
-- the sample report's values (the report converts as these rows do) in
-- the unit systems "iso" and "us" (numbers without a unit carry none).
INSERT INTO units (utsid, unitid, unit, factor, summand, unitxml) VALUES
 ('iso','m3/h','m³/h',1,0,''),
 ('iso','kPa','kPa',1,0,''),
 ('iso','bar','bar',1,0,''),
 ('iso','°C','°C',1,0,''),
 ('iso','mg/l','mg/l',1,0,''),
 ('iso','ppm','ppm',1,0,''),
 ('iso','meq/l','meq/l',1,0,''),
 ('iso','m3','m³',1,0,''),
 ('iso','m/h','m/h',1,0,''),
 ('iso','l/m2h','l/m²h',1,0,''),
 ('iso','h','h',1,0,''),
 ('iso','min','min',1,0,''),
 ('us','m3/h','gpm',0.2271247,0,''),
 ('us','kPa','psi',6.894757,0,''),
 ('us','bar','psi',0.06894757,0,''),
 ('us','°C','°F',0.5555555555555556,-32,''),
 ('us','mg/l','mg/l',1,0,''),
 ('us','ppm','ppm',1,0,''),
 ('us','meq/l','meq/l',1,0,''),
 ('us','m3','gal',0.003785411784,0,''),
 ('us','m/h','gpm/ft²',2.444922,0,''),
 ('us','l/m2h','gfd',1.697743055555556,0,''),
 ('us','h','h',1,0,''),
 ('us','min','min',1,0,'');
-- The units of the ultrafiltration drawings' dosing and air scour and of
-- the plants' membrane area and specific energy. Air in standard cubic feet
-- a minute: a normal cubic metre at 0 °C, a standard cubic foot at 60 °F,
-- both at 101.325 kPa (1 Nm³/h = 0.62210 scfm).
INSERT INTO units (utsid, unitid, unit, factor, summand, unitxml) VALUES
 ('iso','l/h','l/h',1,0,''),
 ('iso','Nm3/h','Nm³/h',1,0,''),
 ('iso','m2','m²',1,0,''),
 ('iso','kWh/m3','kWh/m³',1,0,''),
 ('us','l/h','gph',3.785411784,0,''),
 ('us','Nm3/h','scfm',1.60746750405703,0,''),
 ('us','m2','ft²',0.09290304,0,''),
 ('us','kWh/m3','kWh/kgal',0.264172052358148,0,'');
