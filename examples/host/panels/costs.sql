-- The cost estimate of the ion-exchange test module (module type IX): the
-- cost details of its projects with sample prices, the design figures the
-- cost panel shows and prices, the regenerant of the design's step, and the
-- units of all of them in the unit systems "iso" and "us".

-- The resin volumes of the ion-exchange designs are litres: the cost panel
-- copies them into the resin rows as they are.
UPDATE attributes SET vunit = 'l' WHERE mtype = 'IX' AND vclass = 'compcomp' AND vname = 'vol.total';

INSERT INTO attributes (mtype, vclass, vname, vtype, vunit, vdefault) VALUES
 ('IX','project','qnetto','double','m3/h','0'),
 ('IX','project','wnetto','double','m3','0'),
 ('IX','project','vol.serv.all','double','m3','0'),
 ('IX','project','vol.waste.all','double','m3','0'),
 ('IX','project','vol.inert.total','double','l','0'),
 ('IX','project','vol.inert.total.uc','double','l','0'),
 ('IX','compcomp','resin.name','string','n/a','Strong acid cation resin'),
 ('IX','stepcomp','rm','string','n/a','Sodium chloride'),
 ('IX','stepcomp','rb.neutral','double','kg','0'),
 ('IX','stepcomp','konz.d','double','%','10'),
 ('IX','stepcomp','cond.chemical','string','n/a',''),
 ('IX','stepcomp','cond.amount','double','kg','0'),
 ('IX','stepcomp','cond.konz.d','double','%','0'),
 ('IX','cost','used','bool','n/a','true'),
 ('IX','cost','currency','string','n/a',''),
 ('IX','cost','currency.rate','double','','1'),
 ('IX','cost','system.capacity','double','m3/d','0'),
 ('IX','cost','cost.system.total','double','EUR','0'),
 ('IX','cost','cost.plant.life','double','a','15'),
 ('IX','cost','cost.interest.rate','double','%','6'),
 ('IX','cost','cost.oper.annual','double','EUR/a','0'),
 ('IX','cost','cost.oper.escalation','double','%/a','3'),
 ('IX','cost','cost.npv','double','EUR','0'),
 ('IX','cost','cc.watercost','double','EUR/m3','0'),
 ('IX','cost','op.watercost','double','EUR/m3','0'),
 ('IX','cost','system.watercost','double','EUR/m3','0'),
 ('IX','cost','cc.cost.QR17','double','EUR/l','0'),
 ('IX','cost','cc.cost.QR23','double','EUR/l','0'),
 ('IX','cost','cc.volume.QR17','double','l','0'),
 ('IX','cost','cc.volume.QR23','double','l','0'),
 ('IX','cost','cc.name.resin.QR17','string','n/a',''),
 ('IX','cost','cc.volume.resin.QR17','double','l','0'),
 ('IX','cost','cc.name.resin.QR23','string','n/a',''),
 ('IX','cost','cc.volume.resin.QR23','double','l','0'),
 ('IX','cost','op.cost.servwater','double','EUR/m3','1.5'),
 ('IX','cost','op.cost.wastewater','double','EUR/m3','2.5');

-- Five resins, three regenerants and three conditioners, numbered.
WITH numbers(k) AS (VALUES (1),(2),(3),(4),(5)),
     details(vname, vtype, vunit, vdefault) AS (VALUES ('cc.name.resin','string','n/a',''),
                                                       ('cc.volume.resin','double','l','0'),
                                                       ('cc.cost.resin','double','EUR/l','5'))
INSERT INTO attributes (mtype, vclass, vname, vtype, vunit, vdefault)
 SELECT 'IX', 'cost', vname || k, vtype, vunit, vdefault FROM numbers CROSS JOIN details;

WITH numbers(k) AS (VALUES (1),(2),(3)),
     details(vname, vtype, vunit, vdefault) AS (VALUES ('op.name.regen','string','n/a',''),
                                                       ('op.amount.regen','double','t','0'),
                                                       ('op.cost.regen','double','EUR/t','120'),
                                                       ('op.name.cond','string','n/a',''),
                                                       ('op.amount.cond','double','t','0'),
                                                       ('op.cost.cond','double','EUR/t','0'))
INSERT INTO attributes (mtype, vclass, vname, vtype, vunit, vdefault)
 SELECT 'IX', 'cost', vname || k, vtype, vunit, vdefault FROM numbers CROSS JOIN details;

-- The units. Water is priced per 1000 gallons in US units (1 EUR/kgal =
-- 0.264 EUR/m3), resin per cubic foot (1 EUR/ft³ = 0.0353 EUR/l).
INSERT INTO units (utsid, unitid, unit, factor, summand, unitxml) VALUES
 ('iso','l','l',1,0,''),
 ('iso','m3/d','m³/d',1,0,''),
 ('iso','a','a',1,0,''),
 ('iso','%','%',1,0,''),
 ('iso','%/a','%/a',1,0,''),
 ('iso','t','t',1,0,''),
 ('iso','kg','kg',1,0,''),
 ('iso','EUR','EUR',1,0,''),
 ('iso','EUR/a','EUR/a',1,0,''),
 ('iso','EUR/l','EUR/l',1,0,''),
 ('iso','EUR/m3','EUR/m³',1,0,''),
 ('iso','EUR/t','EUR/t',1,0,''),
 ('us','l','ft³',28.316846592,0,''),
 ('us','m3/d','gpd',0.003785411784,0,''),
 ('us','a','yr',1,0,''),
 ('us','%','%',1,0,''),
 ('us','%/a','%/yr',1,0,''),
 ('us','t','ton',0.90718474,0,''),
 ('us','kg','lb',0.45359237,0,''),
 ('us','EUR','EUR',1,0,''),
 ('us','EUR/a','EUR/yr',1,0,''),
 ('us','EUR/l','EUR/ft³',0.0353146667214886,0,''),
 ('us','EUR/m3','EUR/kgal',0.264172052358148,0,''),
 ('us','EUR/t','EUR/ton',1.10231131092439,0,'');
