-- The feed composition panel on the ion-exchange test module (IX): the feed
-- media of a full feed with their real identifiers (which select the
-- viscosity curves) and densities in g/cm3 (the same rows as the organics
-- panel's, whichever script adds them), the elements of the sample
-- compounds, and the details of a feed compound.
INSERT INTO feedmediums (mtype, id, name, tempmin, tempmax, density)
 SELECT 'IX','FM_WATER','Water',0,100,0.998
 WHERE NOT EXISTS (SELECT 1 FROM feedmediums WHERE mtype = 'IX' AND id = 'FM_WATER');
INSERT INTO feedmediums (mtype, id, name, tempmin, tempmax, density)
 SELECT 'IX','FM_ETHANO','Ethanol',0,78,0.789
 WHERE NOT EXISTS (SELECT 1 FROM feedmediums WHERE mtype = 'IX' AND id = 'FM_ETHANO');

INSERT INTO inputmodetofeedmedium (mtype, inputmode, medium)
 SELECT 'IX','INPUT_FULL','FM_WATER'
 WHERE NOT EXISTS (SELECT 1 FROM inputmodetofeedmedium WHERE mtype = 'IX' AND inputmode = 'INPUT_FULL' AND medium = 'FM_WATER');
INSERT INTO inputmodetofeedmedium (mtype, inputmode, medium)
 SELECT 'IX','INPUT_FULL','FM_ETHANO'
 WHERE NOT EXISTS (SELECT 1 FROM inputmodetofeedmedium WHERE mtype = 'IX' AND inputmode = 'INPUT_FULL' AND medium = 'FM_ETHANO');

INSERT INTO periodicsystem (element, name, atomicmass, atomicnumber, class, electronconfig, group1, group2, period, state, oxidationnumbers, oxnumbercommon)
 SELECT 'Na','Sodium',22.99,11,'Alkali metal','[Ne] 3s1',1,'IA',3,'solid','+1',1
 WHERE NOT EXISTS (SELECT 1 FROM periodicsystem WHERE element = 'Na');
INSERT INTO periodicsystem (element, name, atomicmass, atomicnumber, class, electronconfig, group1, group2, period, state, oxidationnumbers, oxnumbercommon)
 SELECT 'Cl','Chlorine',35.45,17,'Halogen','[Ne] 3s2 3p5',17,'VIIA',3,'gas','-1,+1,+3,+5,+7',-1
 WHERE NOT EXISTS (SELECT 1 FROM periodicsystem WHERE element = 'Cl');
INSERT INTO periodicsystem (element, name, atomicmass, atomicnumber, class, electronconfig, group1, group2, period, state, oxidationnumbers, oxnumbercommon)
 SELECT 'S','Sulfur',32.06,16,'Nonmetal','[Ne] 3s2 3p4',16,'VIA',3,'solid','-2,+4,+6',6
 WHERE NOT EXISTS (SELECT 1 FROM periodicsystem WHERE element = 'S');
INSERT INTO periodicsystem (element, name, atomicmass, atomicnumber, class, electronconfig, group1, group2, period, state, oxidationnumbers, oxnumbercommon)
 SELECT 'N','Nitrogen',14.007,7,'Nonmetal','[He] 2s2 2p3',15,'VA',2,'gas','-3,+3,+5',-3
 WHERE NOT EXISTS (SELECT 1 FROM periodicsystem WHERE element = 'N');
INSERT INTO periodicsystem (element, name, atomicmass, atomicnumber, class, electronconfig, group1, group2, period, state, oxidationnumbers, oxnumbercommon)
 SELECT 'K','Potassium',39.098,19,'Alkali metal','[Ar] 4s1',1,'IA',4,'solid','+1',1
 WHERE NOT EXISTS (SELECT 1 FROM periodicsystem WHERE element = 'K');
INSERT INTO periodicsystem (element, name, atomicmass, atomicnumber, class, electronconfig, group1, group2, period, state, oxidationnumbers, oxnumbercommon)
 SELECT 'Mg','Magnesium',24.305,12,'Alkaline earth metal','[Ne] 3s2',2,'IIA',3,'solid','+2',2
 WHERE NOT EXISTS (SELECT 1 FROM periodicsystem WHERE element = 'Mg');

INSERT INTO attributes (mtype, vclass, vname, vtype, vunit, vdefault)
 SELECT 'IX','feedcompound',v.vname,v.vtype,'n/a',v.vdefault FROM (
  SELECT 'name' AS vname, 'string' AS vtype, '' AS vdefault
  UNION ALL SELECT 'formula','string',''
  UNION ALL SELECT 'category','string',''
  UNION ALL SELECT 'ioniccharge','long','0'
  UNION ALL SELECT 'acid_base','long','0'
  UNION ALL SELECT 'oxidationNrCommon','long','0'
  UNION ALL SELECT 'valency','long','1'
  UNION ALL SELECT 'pka','double','0'
  UNION ALL SELECT 'conc.meql','double','0'
  UNION ALL SELECT 'conc.effluent.meql','double','0') AS v
 WHERE NOT EXISTS (SELECT 1 FROM attributes a WHERE a.mtype = 'IX' AND a.vclass = 'feedcompound' AND a.vname = v.vname);
