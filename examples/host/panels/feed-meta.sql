-- Feed meta information on feed 1 of the ion-exchange sample project: the
-- place and sampling date of a water (added once, whoever adds them first)
-- and the kind of water source the host offers in its choice.
INSERT INTO attributes (mtype, vclass, vname, vtype, vunit, vdefault)
 SELECT 'BASE', 'liquid', 'place', 'string', 'n/a', ''
 WHERE NOT EXISTS (SELECT 1 FROM attributes WHERE mtype = 'BASE' AND vclass = 'liquid' AND vname = 'place');
INSERT INTO attributes (mtype, vclass, vname, vtype, vunit, vdefault)
 SELECT 'BASE', 'liquid', 'sampling.date', 'date', 'n/a', ''
 WHERE NOT EXISTS (SELECT 1 FROM attributes WHERE mtype = 'BASE' AND vclass = 'liquid' AND vname = 'sampling.date');
INSERT INTO attributes (mtype, vclass, vname, vtype, vunit, vdefault)
 SELECT 'BASE', 'liquid', 'source.kind', 'long', 'n/a', '1'
 WHERE NOT EXISTS (SELECT 1 FROM attributes WHERE mtype = 'BASE' AND vclass = 'liquid' AND vname = 'source.kind');
