-- A settings.db keyed by Debian's sqlcipher shell, made at build time for the
-- settings tests (key as the product makes them: 32 upper-case hexadecimal
-- digits). The text is Windows-1250 bytes as the product stores it.
PRAGMA key='0D5A1E7C3B9F44A2B8E6C1D07F3A925E';
CREATE TABLE LstGrp (NRID INTEGER PRIMARY KEY, Name varchar(50), G3 varchar(50), WL integer);
INSERT INTO LstGrp(Name, G3, WL) VALUES('Fundusze', CAST(X'5AB36F7479' AS TEXT), 1);
