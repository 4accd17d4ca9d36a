-- The chemical dilution panel on the ion-exchange test module (IX): the
-- regenerant of step 1's first component and how it is diluted, and the
-- units of the panel's rows.
INSERT INTO attributes (mtype, vclass, vname, vtype, vunit, vdefault) VALUES
 ('IX','stepcomp','reg.spec','double','g/l','80'),
 ('IX','stepcomp','reg.conc','double','%','30'),
 ('IX','stepcomp','reg.progressive','bool','n/a','true'),
 ('IX','stepcomp','reg.dil1','double','%','3'),
 ('IX','stepcomp','reg.portion1','double','%','40'),
 ('IX','stepcomp','reg.dil2','double','%','5'),
 ('IX','stepcomp','reg.portion2','double','%','60'),
 ('IX','stepcomp','reg.temp','double','°C','20');

INSERT INTO units (utsid, unitid, unit, factor, summand, unitxml) VALUES
 ('iso','g/l','g/l',1,0,''),
 ('iso','%','%',1,0,''),
 ('us','g/l','lb/ft³',16.01846337,0,''),
 ('us','%','%',1,0,'');
