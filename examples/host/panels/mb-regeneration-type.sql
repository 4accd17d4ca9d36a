-- The mixed-bed regeneration type on the ion-exchange test module (IX): the
-- two project details the panel writes.
INSERT INTO attributes (mtype, vclass, vname, vtype, vunit, vdefault) VALUES
 ('IX','regeneration','mb.type','string','n/a','serial1'),
 ('IX','regeneration','mb.neutral','bool','n/a','false');
