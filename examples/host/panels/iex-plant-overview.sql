-- The plant overview of the test ion-exchange module: its one drawing, the
-- plant drawing of the image archive, with the feed flow, the blend's flow
-- and the regeneration type (shown under its catalogue wording).
INSERT INTO graphics (mtype, id, filename) VALUES
 ('IX','PLANT','svg/iex_plant.svg');

INSERT INTO graphicsconfigs (configid, textid, type, value, precision, displayUnit, liquid, step, filter, compartment, component) VALUES
 ('IX_PLANT','T_FEED','T_DETAIL','liquid/flow.rate',4,1,1,-1,-1,-1,-1),
 ('IX_PLANT','T_PERMEATE','T_DETAIL','liquid/flow.rate',4,1,0,-1,-1,-1,-1),
 ('IX_PLANT','T_RECOVERY','T_DETAIL_REPLACE','regeneration/reg.type',0,0,-1,-1,-1,-1,-1);

INSERT INTO graphics_txt_replacements (id, text) VALUES
 ('CO','Co-current regeneration');
