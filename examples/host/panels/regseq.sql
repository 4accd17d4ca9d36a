-- The regeneration-sequence panel on the ion-exchange test module (IX): the
-- sequence's choices as the step grid offers them (status 'S'), the medium
-- the grid's "Add" gives a new step, the bed the module's regeneration
-- calculation sizes the steps with, the component's medium sums, and the
-- grid's units in bed volumes.
UPDATE regseqtypes SET status = 'S' WHERE mtype = 'IX' AND id IN ('REGSEQ_BW', 'REGSEQ_REG');
-- A regeneration is given by its velocity and time.
UPDATE regseqtypes SET velocityinputallowed = 1 WHERE mtype = 'IX' AND id = 'REGSEQ_REG';
UPDATE regseqdirections SET status = 'S' WHERE mtype = 'IX' AND id IN ('UP', 'DOWN');
UPDATE regseqmediums SET status = 'S' WHERE mtype = 'IX' AND id IN ('RAW', 'DECAT');

INSERT INTO regseqtypes (mtype, id, label, velocityinputallowed, timeinputallowed, status) VALUES
 ('IX','REGSEQ_RINSE','Rinse',1,1,'S'),
 ('IX','REGSEQ_SOAKING','Soaking',0,1,'S');

INSERT INTO regseqdirections (mtype, id, label, status) VALUES
 ('IX','NONE','None','N');

INSERT INTO regseqmediums (mtype, id, label, medium, status, seqno) VALUES
 ('IX','REGSEQ_TAP_WATER','Tap water','TAPW','S',6);

INSERT INTO attributes (mtype, vclass, vname, vtype, vunit, vdefault) VALUES
 ('IX','filter','area','double','m2','1.2'),
 ('IX','filter','bed.volume','double','m3','1.8'),
 ('IX','regseqsum','medium','string','n/a',''),
 ('IX','regseqsum','sum','double','m3','0');

INSERT INTO units (utsid, unitid, unit, factor, summand, unitxml) VALUES
 ('iso','BV','BV',1,0,''),
 ('iso','BV/h','BV/h',1,0,''),
 ('us','BV','BV',1,0,''),
 ('us','BV/h','BV/h',1,0,'');
