-- The vendor notification database as the tray program uses it, with a few sample rows so that a
-- fresh program folder shows a news balloon and the release notes. Runs on SQLite as it is and on
-- PostgreSQL with a keyed "INTEGER PRIMARY KEY" column read as an identity column.
-- Statements end with ";" at the end of a line.

CREATE TABLE oClients (
    Client_Id INTEGER PRIMARY KEY,
    Client_GUId VARCHAR(38) NOT NULL,
    Client_LicenseNo INTEGER,
    Client_TerminalNo INTEGER,
    Client_TVId INTEGER
);

CREATE TABLE oNews (
    News_Id INTEGER NOT NULL PRIMARY KEY,
    News_Title VARCHAR(200),
    News_Text VARCHAR(1000),
    News_Icon INTEGER DEFAULT 1,
    News_Repeat INTEGER DEFAULT 1,
    News_NeedClick BOOLEAN DEFAULT FALSE,
    News_StartDate TIMESTAMP,
    News_FinishDate TIMESTAMP,
    News_Link VARCHAR(400)
);

CREATE TABLE oViews (
    View_Id INTEGER PRIMARY KEY,
    View_News_Id INTEGER NOT NULL,
    View_Client_Id INTEGER NOT NULL,
    View_Active BOOLEAN DEFAULT TRUE,
    View_Remaining INTEGER DEFAULT 0,
    View_LastView DATE,
    View_Clicked BOOLEAN DEFAULT FALSE
);

CREATE TABLE oUpDates (
    UpDate_Id INTEGER NOT NULL PRIMARY KEY,
    UpDate_Project INTEGER,
    UpDate_Kind INTEGER,
    UpDate_Date DATE,
    UpDate_Title VARCHAR(400),
    UpDate_Link VARCHAR(400)
);

CREATE TABLE oCustomers (
    Customer_Id INTEGER NOT NULL PRIMARY KEY,
    Customer_LicenseNo INTEGER NOT NULL,
    Customer_Company VARCHAR(200),
    Customer_ReSellerId INTEGER DEFAULT 0,
    Customer_Phone1 VARCHAR(40),
    Customer_Phone2 VARCHAR(40),
    Customer_GSM1 VARCHAR(40),
    Customer_GSM2 VARCHAR(40),
    Customer_Fax1 VARCHAR(40),
    Customer_Fax2 VARCHAR(40),
    Customer_EMail1 VARCHAR(200),
    Customer_EMail2 VARCHAR(200)
);

-- Stamp duty of the declarations filed in a year.
CREATE TABLE oTaxes (
    Tax_Year INTEGER NOT NULL PRIMARY KEY,
    Tax_Value NUMERIC(12, 2) NOT NULL
);

-- Sample rows.
INSERT INTO oNews (News_Id, News_Title, News_Text, News_Icon, News_Repeat, News_NeedClick, News_StartDate, News_FinishDate, News_Link)
    VALUES (1, 'Zent Haberler', 'Yeni sürümler yayınlandı. Ayrıntılar için tıklayınız.', 1, 3, FALSE, NULL, NULL, 'http://127.0.0.1/haberler');

INSERT INTO oUpDates (UpDate_Id, UpDate_Project, UpDate_Kind, UpDate_Date, UpDate_Title, UpDate_Link)
    VALUES (1, 1, 1, '2026-11-02', '{\rtf1\ansi Beyanname listesine {\b toplu yazdırma} eklendi.}', 'http://127.0.0.1/surum/1');
INSERT INTO oUpDates (UpDate_Id, UpDate_Project, UpDate_Kind, UpDate_Date, UpDate_Title, UpDate_Link)
    VALUES (2, 2, 2, '2026-11-20', 'Fatura dökümünde sayfa sonu düzeltildi.', NULL);
INSERT INTO oUpDates (UpDate_Id, UpDate_Project, UpDate_Kind, UpDate_Date, UpDate_Title, UpDate_Link)
    VALUES (3, 1, 2, '2026-10-15', 'Yedekleme penceresinde tarih gösterimi düzeltildi.', '');

INSERT INTO oCustomers (Customer_Id, Customer_LicenseNo, Customer_Company, Customer_ReSellerId, Customer_Phone1, Customer_EMail1)
    VALUES (1, 1, 'Zent Bilgisayar', 0, '0212 000 00 00', 'destek@zent.invalid');
INSERT INTO oCustomers (Customer_Id, Customer_LicenseNo, Customer_Company, Customer_ReSellerId, Customer_Phone1, Customer_GSM1, Customer_EMail1)
    VALUES (2, 1234, 'Örnek Mali Müşavirlik', 0, '0216 111 11 11', '0532 111 11 11', 'ofis@ornek.invalid');

INSERT INTO oTaxes (Tax_Year, Tax_Value) VALUES (2018, 45.20);
INSERT INTO oTaxes (Tax_Year, Tax_Value) VALUES (2019, 53.50);
INSERT INTO oTaxes (Tax_Year, Tax_Value) VALUES (2020, 62.00);
