-- What the water library needs of the sample catalogue.

-- The place and the date of sampling of every water (added only where the
-- base module's liquid group lacks them).
WITH rows(vname, vtype, vdefault) AS (VALUES ('place','string',''), ('sampling.date','string',''))
INSERT INTO attributes (mtype, vclass, vname, vtype, vunit, vdefault)
 SELECT 'BASE', 'liquid', vname, vtype, 'n/a', vdefault FROM rows
 WHERE NOT EXISTS (SELECT 1 FROM attributes a
                   WHERE a.mtype = 'BASE' AND a.vclass = 'liquid' AND a.vname = rows.vname);

-- Analyses of the catalogue's waters under the keys of a water: ions as
-- entered with their units, pH, temperature, quality values; the water
-- type, comments and date of sampling, which carry no label and are not
-- listed, and a trace reported as zero, which is not stored in a liquid.
INSERT INTO waterlibattr (water, name, label, value, unit) VALUES
 (100,'liquid/na.orig','Sodium','12.5','mg/l'),
 (100,'liquid/na.unit','','mg/l',''),
 (100,'liquid/ca.orig','Calcium','48.1','mg/l'),
 (100,'liquid/ca.unit','','mg/l',''),
 (100,'liquid/cl.orig','Chloride','35.46','mg/l'),
 (100,'liquid/cl.unit','','mg/l',''),
 (100,'liquid/hco3.orig','Hydrogen carbonate','152.55','mg/l'),
 (100,'liquid/hco3.unit','','mg/l',''),
 (100,'liquid/so4.orig','Sulphate','0.00','mg/l'),
 (100,'liquid/no3.orig','Nitrate','0.0','mg/l'),
 (100,'liquid/f.orig','Fluoride','0','mg/l'),
 (100,'liquid/ph','pH','7.6',''),
 (100,'liquid/temp','Temperature','12','°C'),
 (100,'liquid/tds','TDS','1234.56789','mg/l'),
 (100,'liquid/turbidity','Turbidity','2.5','NTU'),
 (100,'liquid/toc','-','4.2','mg/l'),
 (100,'liquid/water.type','-','SW',''),
 (100,'liquid/comments','','Sampled below the weir',''),
 (100,'liquid/sampling.date','','2024-05-14',''),
 (102,'liquid/na.orig','Sodium','8.2','mg/l'),
 (102,'liquid/ca.orig','Calcium','61.3','mg/l'),
 (102,'liquid/ph','pH','7.9',''),
 (102,'liquid/water.type','-','SW',''),
 (103,'liquid/na.orig','Sodium','21','mg/l'),
 (103,'liquid/ca.orig','Calcium','94.6','mg/l'),
 (103,'liquid/ph','pH','7.2',''),
 (103,'liquid/water.type','-','GW','');
