-- What the water-analysis panel needs of the sample catalogue.

-- The units of its labels that the test modules' rows lack, in both unit
-- systems (added only where a row of that unit is missing).
WITH rows(utsid, unitid, unit) AS (VALUES ('iso','uS/cm','µS/cm'), ('us','uS/cm','µS/cm'),
                                          ('iso','NTU','NTU'), ('us','NTU','NTU'))
INSERT INTO units (utsid, unitid, unit, factor, summand, unitxml)
 SELECT utsid, unitid, unit, 1, 0, '' FROM rows
 WHERE NOT EXISTS (SELECT 1 FROM units u WHERE u.utsid = rows.utsid AND u.unitid = rows.unitid);

-- The limits of a water's temperature (degrees Celsius) and pH that the
-- panel's fields keep to.
UPDATE settings SET vminval = 1, vmaxval = 45 WHERE vname = 'temp.init' AND mtype IN ('RO','IX');
UPDATE settings SET vminval = 0, vmaxval = 14 WHERE vname = 'ph.range' AND mtype IN ('RO','IX');

-- A temperature as entered is a number in the unit of "liquid/temp.unit",
-- not in degrees Celsius: it is shown as it is in every unit system.
UPDATE attributes SET vunit = '' WHERE mtype = 'BASE' AND vclass = 'liquid' AND vname = 'temp.orig';

-- The extra ions, H+ and OH- are entered in the units that need no
-- equivalent weight; their start unit is one of those.
UPDATE attributes SET vdefault = 'meq/l'
 WHERE mtype = 'BASE' AND vclass = 'liquid'
   AND vname IN ('x1.unit', 'x2.unit', 'y1.unit', 'y2.unit', 'h.plus.unit', 'oh.minus.unit');

-- One feed in the reverse-osmosis test module's projects, so that their
-- calculation (the feed calculation) works out feed 1 as the ion-exchange
-- module's does.
WITH rows(vname, vtype, vdefault) AS (VALUES ('feed.count','long','1'), ('calculate.blend','bool','false'))
INSERT INTO attributes (mtype, vclass, vname, vtype, vunit, vdefault)
 SELECT 'RO', 'arrangement', vname, vtype, 'n/a', vdefault FROM rows
 WHERE NOT EXISTS (SELECT 1 FROM attributes a WHERE a.mtype = 'RO' AND a.vclass = 'arrangement' AND a.vname = rows.vname);
