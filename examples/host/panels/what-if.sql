-- A what-if table of the ion-exchange test module ("FEED"): which value of
-- feed 1 gives the blend (liquid 0) the value the user wants.
INSERT INTO whatifdetails (id, mtype, label, detail, liquidid, stepid, filterid, compartid, compid, type) VALUES
 (101,'IX','Sodium in feed 1','liquid/na.meql',1,-1,-1,-1,-1,''),
 (102,'IX','TDS of the blend','liquid/tds',0,-1,-1,-1,-1,''),
 (105,'IX','Flow rate of feed 1','liquid/flow.rate',1,-1,-1,-1,-1,''),
 (106,'IX','Flow rate of the blend','liquid/flow.rate',0,-1,-1,-1,-1,'');
INSERT INTO whatiftables (rowid, mtype, tablename, detail1, detail2) VALUES
 (101,'IX','FEED',101,102),
 (102,'IX','FEED',105,106);
