-- The number of lines of an ion-exchange project, shown by the feed-water
-- flow panel (added once, whoever adds it first).
INSERT INTO attributes (mtype, vclass, vname, vtype, vunit, vdefault)
 SELECT 'IX', 'project', 'nlines', 'long', 'n/a', '1'
 WHERE NOT EXISTS (SELECT 1 FROM attributes WHERE mtype = 'IX' AND vclass = 'project' AND vname = 'nlines');
