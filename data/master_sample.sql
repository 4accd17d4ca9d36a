-- A small sample catalogue: enough rows for the example host and the tests.
INSERT INTO global_params (pname, ptype, pvalue) VALUES ('master_version', 'int', '6012');
INSERT INTO global_params (pname, ptype, pvalue) VALUES ('delvaris.buildno', 'ulonglong', '600120');
