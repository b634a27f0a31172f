-- Seed data of a new database: the categories of the cash and bank accounts.
-- Accounts added under "现金" are cash boxes (KemuFlag 2), under any other
-- category bank accounts (KemuFlag 3).

INSERT INTO CanshuMulu (TypeID, TypeName, ParentID, Paths, TypeFlag) VALUES
(1, '现金', 0, ',1,', 2),
(2, '银行', 0, ',2,', 3);
