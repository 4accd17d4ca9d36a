-- The waste-water panel on the ion-exchange test module (IX): step 1's
-- waste water (backwash and regeneration), the ions one cycle leaves in it,
-- neutralisation, and the consumption of its regenerant; the units of the
-- panel's columns.
INSERT INTO attributes (mtype, vclass, vname, vtype, vunit, vdefault) VALUES
 ('IX','step','cycle.time','double','h','8'),
 ('IX','step','neutral','bool','n/a','true'),
 ('IX','step','ww.vol.bw','double','m3','0'),
 ('IX','step','ww.q.bw','double','m3/h','0'),
 ('IX','step','ww.vol.reg','double','m3','0'),
 ('IX','step','ww.q.reg','double','m3/h','0'),
 ('IX','stepcomp','m.neutral','double','eq','0'),
 ('IX','stepcomp','rb.neutral','double','kg 100%','0'),
 ('IX','stepcomp','rb.delta','double','kg 100%','0'),
 ('IX','stepcomp','rb.spec','double','kg/m3','0');

WITH ions(ion) AS (VALUES ('th'),('na_k_nh4'),('other.c'),('cl'),('so4'),('hco3'),('sio2'),('other.a'))
INSERT INTO attributes (mtype, vclass, vname, vtype, vunit, vdefault)
 SELECT 'IX', 'step', 'm.' || ion, 'double', 'eq', '0' FROM ions
 UNION ALL
 SELECT 'IX', 'step', 'c.' || ion, 'double', 'meq/l', '0' FROM ions;

INSERT INTO units (utsid, unitid, unit, factor, summand, unitxml) VALUES
 ('iso','eq','eq',1,0,''),
 ('iso','kg 100%','kg 100%',1,0,''),
 ('iso','kg/m3','kg/m³',1,0,''),
 ('us','eq','eq',1,0,''),
 ('us','kg 100%','lb 100%',0.45359237,0,''),
 ('us','kg/m3','lb/ft³',16.01846337,0,'');
