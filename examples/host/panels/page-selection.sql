-- An ultrafiltration module's report with optional, mandatory and (at
-- level 1) unavailable pages, beside the sample catalogue's two reports of
-- the reverse-osmosis module.
INSERT INTO modulenames (mtype, shorthandle, description) VALUES
 ('UF','UF','Ultrafiltration');
INSERT INTO reports (mtype, reportid, reportname, xsltfile) VALUES
 ('UF',1,'Ultrafiltration report','uf.xsl');
INSERT INTO pagelist (mtype, reportid, pageseq, pagestate, pagemask, optional, pagetitle) VALUES
 ('UF',1,1,0,1,1,'Cover page'),
 ('UF',1,2,0,2,0,'Design data'),
 ('UF',1,3,1,4,1,'Backwash and cleaning'),
 ('UF',1,4,2,8,1,'Cost estimate'),
 ('UF',1,5,0,16,1,'Membrane data');
