-- The organics panel on the ion-exchange test module (IX): the organic
-- substance and its amount, the media a feed of organics can be in (real
-- catalogue ids, whose viscosity curves the medium box uses; densities in
-- g/cm3), the test module's feed details and the units of the medium box.
-- Rows that another panel's script may add as well are inserted only when
-- they are missing.

INSERT INTO attributes (mtype, vclass, vname, vtype, vunit, vdefault) VALUES
 ('IX','project','organics','string','n/a','TOC'),
 ('IX','project','organics.value','double','mg/l','5');

-- The feed medium and the base of the feed composition as the test module
-- stores them (tests/modules/test_iex_feed.cpp).
WITH feed(vname, vtype, vunit, vdefault) AS (VALUES
  ('medium.id','long','n/a','0'), ('medium.key','string','n/a',''), ('medium.name','string','n/a',''),
  ('medium.temp.min','double','°C','0'), ('medium.temp.max','double','°C','0'),
  ('medium.temp','double','','20'), ('medium.temp.unit','long','n/a','1'),
  ('medium.temp.effective','double','','20'), ('medium.density','double','g/cm3','1'),
  ('medium.viscosity','double','cP','1'), ('medium.toc','double','ppm','0'),
  ('medium.density.given','bool','n/a','false'), ('medium.viscosity.given','bool','n/a','false'),
  ('feed.ph','double','','7'), ('feed.ph.adjust','bool','n/a','false'),
  ('feed.effluent.input','bool','n/a','false'))
INSERT INTO attributes (mtype, vclass, vname, vtype, vunit, vdefault)
 SELECT 'IX', 'project', vname, vtype, vunit, vdefault FROM feed
 WHERE NOT EXISTS (SELECT 1 FROM attributes a WHERE a.mtype = 'IX' AND a.vclass = 'project' AND a.vname = feed.vname);

-- The sample catalogue's toy media carry densities in kg/m3; a feed of
-- organics here is offered the media below instead.
DELETE FROM inputmodetofeedmedium WHERE mtype = 'IX' AND inputmode = 'INPUT_ORGANICS';

WITH media(id, name, tempmin, tempmax, density) AS (VALUES
  ('FM_WATER','Water',0,100,0.998), ('FM_ETHANO','Ethanol',0,78,0.789),
  ('FM_METHANO','Methanol',0,64,0.792), ('FM_ACETONE','Acetone',0,56,0.784))
INSERT INTO feedmediums (mtype, id, name, tempmin, tempmax, density)
 SELECT 'IX', id, name, tempmin, tempmax, density FROM media
 WHERE NOT EXISTS (SELECT 1 FROM feedmediums f WHERE f.id = media.id);

INSERT INTO inputmodetofeedmedium (mtype, inputmode, medium) VALUES
 ('IX','INPUT_ORGANICS','FM_WATER'),
 ('IX','INPUT_ORGANICS','FM_ETHANO'),
 ('IX','INPUT_ORGANICS','FM_METHANO'),
 ('IX','INPUT_ORGANICS','FM_ACETONE');

-- Density and viscosity are shown as entered, in every unit system.
WITH u(utsid, unitid, unit) AS (VALUES
  ('iso','g/cm3','g/cm³'), ('us','g/cm3','g/cm³'), ('iso','cP','cP'), ('us','cP','cP'))
INSERT INTO units (utsid, unitid, unit, factor, summand, unitxml)
 SELECT utsid, unitid, unit, 1, 0, '' FROM u
 WHERE NOT EXISTS (SELECT 1 FROM units x WHERE x.utsid = u.utsid AND x.unitid = u.unitid);
