-- The viscosity unit of the chart viewer's sets of other media.
INSERT INTO units (utsid, unitid, unit, factor, summand, unitxml) VALUES
 ('iso','cP','cP',1,0,''),
 ('us','cP','cP',1,0,'');

-- Two resins with the coefficients of their charts (first in the viewer's
-- list, by name), under a process of their own that no design offers:
-- pressure drop in kPa/m per m/h at 20 degrees Celsius, bed expansion in %
-- at 20 degrees Celsius over the flow velocity in m/h.
INSERT INTO resins (mtype, processid, resin, resinkind, resintype, rseqno, status) VALUES
 ('IX','CHART','A 420 SBA','AN','SBA',1,'A'),
 ('IX','CHART','C 600 SAC','CAT','SAC',2,'A');
INSERT INTO settings (mtype, processid, resin, regid, vname, vtype, vunit, vdefault, vrange, vminval, vmaxval) VALUES
 ('IX','-','A 420 SBA','-','dp.coef','double','','0.55','',0,0),
 ('IX','-','C 600 SAC','-','dp.coef','double','','0.42','',0,0);
INSERT INTO bedexpansion (resin, formula, a0, a1) VALUES
 ('A 420 SBA','a0*x^a1',8.0,1.05),
 ('C 600 SAC','a0*x^a1',3.0,1.2);
