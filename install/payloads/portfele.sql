-- The sample portfolio database "portfele.db" the setup writes at
-- installation: the portfolio, operation, chart and panel tables of the
-- application with a few sample portfolios and their operations. The build
-- runs this script into a new SQLite file; text is plain ASCII so that it
-- reads the same in the application's code page.
PRAGMA page_size = 1024;
PRAGMA encoding = 'UTF-8';
BEGIN;

CREATE TABLE ULUBIONE (
  [NRId] INTEGER PRIMARY KEY,
  [ID] varchar(50) NOT NULL default "",
  [R1] varchar(15) NOT NULL default"",
  [R2] varchar(15) NOT NULL default"",
  [R3] varchar(15) NOT NULL default"",
  [R4] varchar(15) NOT NULL default"",
  [R5] varchar(15) NOT NULL default""
);

CREATE TABLE API_PROW_LST (
  [NRId] INTEGER PRIMARY KEY,
  [Nazwa] varchar(50) NOT NULL default "",
  [Rodzaj] varchar(50) NOT NULL default "",
  [R1] varchar(15) NOT NULL default"",
  [R2] varchar(15) NOT NULL default"",
  [R3] varchar(15) NOT NULL default"",
  [R4] varchar(15) NOT NULL default"",
  [R5] varchar(15) NOT NULL default""
);

CREATE TABLE API_PROW (
  [NRId] INTEGER PRIMARY KEY,
  [Numer] varchar(50) NOT NULL default "",
  [DO] varchar(50) NOT NULL default "",
  [Prow] varchar(50) NOT NULL default "",
  [R1] varchar(15) NOT NULL default"",
  [R2] varchar(15) NOT NULL default"",
  [R3] varchar(15) NOT NULL default"",
  [R4] varchar(15) NOT NULL default"",
  [R5] varchar(15) NOT NULL default""
);

CREATE TABLE API_PORTFEL (
  [NRId] INTEGER PRIMARY KEY,
  [Portfel] varchar(50) NOT NULL default "",
  [Walor] varchar(50) NOT NULL default "",
  [WalorID] varchar(10) NOT NULL default "",
  [Szt] varchar(50) NOT NULL default "",
  [Kwota] varchar(50) NOT NULL default "",
  [Data] varchar(50) NOT NULL default "",
  [Podatek] varchar(50) NOT NULL default "",
  [Prowizja] varchar(50) NOT NULL default "",
  [Operacja] varchar(50) NOT NULL default "",
  [WALUTA] varchar(50) NOT NULL default "",
  [WartJ] varchar(50) NOT NULL default "",
  [DOKL] varchar(50) NOT NULL default "",
  [ID] varchar(15) NOT NULL default"",
  [R1] varchar(15) NOT NULL default"",
  [R2] varchar(15) NOT NULL default"",
  [R3] varchar(15) NOT NULL default"",
  [R4] varchar(15) NOT NULL default"",
  [R5] varchar(15) NOT NULL default"",
  [R6] varchar(15) NOT NULL default"",
  [R7] varchar(15) NOT NULL default"",
  [R8] varchar(15) NOT NULL default"",
  [R9] varchar(15) NOT NULL default"",
  [R10] varchar(15) NOT NULL default"",
  [R11] varchar(15) NOT NULL default"",
  [R12] varchar(15) NOT NULL default"",
  [R13] varchar(15) NOT NULL default"",
  [R14] varchar(15) NOT NULL default"",
  [R15] varchar(15) NOT NULL default""
);

CREATE TABLE API_PORTFEL_LST (
  [NRId] INTEGER PRIMARY KEY,
  [ProdID] NUMERIC,
  [Nazwa] varchar(50) NOT NULL default "",
  [User] varchar(10) NOT NULL default "",
  [DataPrzel] varchar(50) NOT NULL default "",
  [Send_Data] varchar(50) NOT NULL default "",
  [Send_Value] varchar(50) NOT NULL default "",
  [Send] varchar(50) NOT NULL default "",
  [Send_Rodz] varchar(50) NOT NULL default "",
  [Send_Warunek] varchar(50) NOT NULL default "",
  [Send_By] varchar(50) NOT NULL default "",
  [Send_Text] varchar(50) NOT NULL default "",
  [ID] varchar(15) NOT NULL default"",
  [R1] varchar(15) NOT NULL default"",
  [R2] varchar(15) NOT NULL default"",
  [R3] varchar(15) NOT NULL default"",
  [R4] varchar(15) NOT NULL default"",
  [R5] varchar(15) NOT NULL default"",
  [R6] varchar(15) NOT NULL default"",
  [R7] varchar(15) NOT NULL default"",
  [R8] varchar(15) NOT NULL default"",
  [R9] varchar(15) NOT NULL default"",
  [R10] varchar(15) NOT NULL default"",
  [R11] varchar(15) NOT NULL default"",
  [R12] varchar(15) NOT NULL default"",
  [R13] varchar(15) NOT NULL default"",
  [R14] varchar(15) NOT NULL default"",
  [R15] varchar(15) NOT NULL default""
);

CREATE TABLE API_GRP_LST (
  [NRId] INTEGER PRIMARY KEY,
  [GRP] varchar(50) NOT NULL default "",
  [User] varchar(50) NOT NULL default "",
  [ID] varchar(15) NOT NULL default"",
  [R1] varchar(15) NOT NULL default"",
  [R2] varchar(15) NOT NULL default"",
  [R3] varchar(15) NOT NULL default"",
  [R4] varchar(15) NOT NULL default"",
  [R5] varchar(15) NOT NULL default"",
  [R6] varchar(15) NOT NULL default"",
  [R7] varchar(15) NOT NULL default"",
  [R8] varchar(15) NOT NULL default"",
  [R9] varchar(15) NOT NULL default"",
  [R10] varchar(15) NOT NULL default"",
  [R11] varchar(15) NOT NULL default"",
  [R12] varchar(15) NOT NULL default"",
  [R13] varchar(15) NOT NULL default"",
  [R14] varchar(15) NOT NULL default"",
  [R15] varchar(15) NOT NULL default""
);

CREATE TABLE API_PANEL (
  [NRId] INTEGER PRIMARY KEY,
  [NAZWA] varchar(50) NOT NULL default "",
  [USER] varchar(50) NOT NULL default "",
  [CB_OUT] varchar(50) NOT NULL default "",
  [CB_PRZEBIEG] varchar(50) NOT NULL default "",
  [CB_ZA_OKRES] varchar(50) NOT NULL default "",
  [DataStart] varchar(50) NOT NULL default "",
  [DataStop] varchar(50) NOT NULL default "",
  [PanelDat] varchar(50) NOT NULL default "",
  [PanelSKL] varchar(50) NOT NULL default "",
  [CB_SKL] varchar(50) NOT NULL default "",
  [OFE_Zakladka] varchar(50) NOT NULL default "",
  [OFE_notStartDT] varchar(50) NOT NULL default "",
  [OFE_notStopDT] varchar(50) NOT NULL default "",
  [OFE_notOkres] varchar(50) NOT NULL default "",
  [OFE_notRodzajWyk] varchar(50) NOT NULL default "",
  [OFE_notPrzebieg] varchar(50) NOT NULL default "",
  [OFE_kapStartDT] varchar(50) NOT NULL default "",
  [OFE_kapStopDT] varchar(50) NOT NULL default "",
  [OFE_kapSKl] varchar(50) NOT NULL default "",
  [OFE_kapIdx] varchar(50) NOT NULL default "",
  [OFE_kapWykres] varchar(50) NOT NULL default "",
  [OFE_kapPrzysz] varchar(50) NOT NULL default "",
  [OFE_kapDelta] varchar(50) NOT NULL default "",
  [OFE_transStartOFE] varchar(50) NOT NULL default "",
  [OFE_transSkl] varchar(50) NOT NULL default "",
  [OFE_transInxSkl] varchar(50) NOT NULL default "",
  [OFE_transStartDT] varchar(50) NOT NULL default "",
  [OFE_transStopDT] varchar(50) NOT NULL default "",
  [OFE_transRok] varchar(50) NOT NULL default "",
  [OFE_transMies] varchar(50) NOT NULL default "",
  [OFE_prowTbl] varchar(50) NOT NULL default "",
  [OFE_prowSkl] varchar(50) NOT NULL default "",
  [OFE_prowIdx] varchar(50) NOT NULL default "",
  [OFE_prowStartDT] varchar(50) NOT NULL default "",
  [OFE_prowStopDT] varchar(50) NOT NULL default "",
  [OFE_prowRozciagnij] varchar(50) NOT NULL default "",
  [OFE_zarzRok] varchar(50) NOT NULL default "",
  [OFE_zarzOpl] varchar(50) NOT NULL default "",
  [OFE_zarzIdx] varchar(50) NOT NULL default "",
  [OFE_zarzKap] varchar(50) NOT NULL default "",
  [OFE_zarzSkl] varchar(50) NOT NULL default "",
  [OFE_zarzRozciagnij] varchar(50) NOT NULL default "",
  [OFE_mrOkres] varchar(50) NOT NULL default "",
  [OFE_mrRok] varchar(50) NOT NULL default "",
  [OFE_mrMies] varchar(50) NOT NULL default "",
  [OFE_mrRodz] varchar(50) NOT NULL default "",
  [ID] varchar(15) NOT NULL default"",
  [R1] varchar(15) NOT NULL default"",
  [R2] varchar(15) NOT NULL default"",
  [R3] varchar(15) NOT NULL default"",
  [R4] varchar(15) NOT NULL default"",
  [R5] varchar(15) NOT NULL default"",
  [R6] varchar(15) NOT NULL default"",
  [R7] varchar(15) NOT NULL default"",
  [R8] varchar(15) NOT NULL default"",
  [R9] varchar(15) NOT NULL default"",
  [R10] varchar(15) NOT NULL default"",
  [R11] varchar(15) NOT NULL default"",
  [R12] varchar(15) NOT NULL default"",
  [R13] varchar(15) NOT NULL default"",
  [R14] varchar(15) NOT NULL default"",
  [R15] varchar(15) NOT NULL default"",
  [R16] varchar(15) NOT NULL default"",
  [R17] varchar(15) NOT NULL default"",
  [R18] varchar(15) NOT NULL default"",
  [R19] varchar(15) NOT NULL default"",
  [R20] varchar(15) NOT NULL default"",
  [R21] varchar(15) NOT NULL default"",
  [R22] varchar(15) NOT NULL default"",
  [R23] varchar(15) NOT NULL default"",
  [R24] varchar(15) NOT NULL default"",
  [R25] varchar(15) NOT NULL default"",
  [R26] varchar(15) NOT NULL default"",
  [R27] varchar(15) NOT NULL default"",
  [R28] varchar(15) NOT NULL default"",
  [R29] varchar(15) NOT NULL default"",
  [R30] varchar(15) NOT NULL default""
);

CREATE TABLE API_PRZEBIEGI (
  [NRId] INTEGER PRIMARY KEY,
  [NAZWA] varchar(50) NOT NULL default "",
  [PLIK] varchar(50) NOT NULL default "",
  [PANEL] varchar(20) NOT NULL default "",
  [GRUBOSC] varchar(2) NOT NULL default"",
  [KOLOR] varchar(15) NOT NULL default"",
  [SLUPEK] varchar(15) NOT NULL default"",
  [RODZ] varchar(1) NOT NULL default"",
  [JEDN] varchar(3) NOT NULL default"",
  [OPIS] varchar(255) NOT NULL default"",
  [ID] varchar(15) NOT NULL default"",
  [R1] varchar(15) NOT NULL default"",
  [R2] varchar(15) NOT NULL default"",
  [R3] varchar(15) NOT NULL default"",
  [R4] varchar(15) NOT NULL default"",
  [R5] varchar(15) NOT NULL default"",
  [R6] varchar(15) NOT NULL default"",
  [R7] varchar(15) NOT NULL default"",
  [R8] varchar(15) NOT NULL default"",
  [R9] varchar(15) NOT NULL default"",
  [R10] varchar(15) NOT NULL default"",
  [R11] varchar(15) NOT NULL default"",
  [R12] varchar(15) NOT NULL default"",
  [R13] varchar(15) NOT NULL default"",
  [R14] varchar(15) NOT NULL default"",
  [R15] varchar(15) NOT NULL default""
);

CREATE TABLE API_GRP (
  [NRId] INTEGER PRIMARY KEY,
  [Nazwa] varchar(50) NOT NULL default "",
  [Hide] varchar(1) NOT NULL default "",
  [UST1] varchar(10) NOT NULL default "",
  [UST2] varchar(10) NOT NULL default"",
  [ID] varchar(15) NOT NULL default"",
  [R1] varchar(15) NOT NULL default"",
  [R2] varchar(15) NOT NULL default"",
  [R3] varchar(15) NOT NULL default"",
  [R4] varchar(15) NOT NULL default"",
  [R5] varchar(15) NOT NULL default"",
  [R6] varchar(15) NOT NULL default"",
  [R7] varchar(15) NOT NULL default"",
  [R8] varchar(15) NOT NULL default"",
  [R9] varchar(15) NOT NULL default"",
  [R10] varchar(15) NOT NULL default"",
  [R11] varchar(15) NOT NULL default"",
  [R12] varchar(15) NOT NULL default"",
  [R13] varchar(15) NOT NULL default"",
  [R14] varchar(15) NOT NULL default"",
  [R15] varchar(15) NOT NULL default""
);

CREATE TABLE API_USER (
  [NRId] INTEGER PRIMARY KEY,
  [GRUPA] varchar(5) NOT NULL default "",
  [Nazwa] varchar(50) NOT NULL default "",
  [Imie] varchar(20) NOT NULL default "",
  [Nazw] varchar(30) NOT NULL default "",
  [Mail] varchar(30) NOT NULL default "",
  [Tel] varchar(15) NOT NULL default "",
  [UST1] varchar(10) NOT NULL default "",
  [UST2] varchar(10) NOT NULL default "",
  [Hide] varchar(50) NOT NULL default"",
  [ID] varchar(15) NOT NULL default"",
  [R1] varchar(15) NOT NULL default"",
  [R2] varchar(15) NOT NULL default"",
  [R3] varchar(15) NOT NULL default"",
  [R4] varchar(15) NOT NULL default"",
  [R5] varchar(15) NOT NULL default"",
  [R6] varchar(15) NOT NULL default"",
  [R7] varchar(15) NOT NULL default"",
  [R8] varchar(15) NOT NULL default"",
  [R9] varchar(15) NOT NULL default"",
  [R10] varchar(15) NOT NULL default"",
  [R11] varchar(15) NOT NULL default"",
  [R12] varchar(15) NOT NULL default"",
  [R13] varchar(15) NOT NULL default"",
  [R14] varchar(15) NOT NULL default"",
  [R15] varchar(15) NOT NULL default"",
  [R16] varchar(15) NOT NULL default"",
  [R17] varchar(15) NOT NULL default"",
  [R18] varchar(15) NOT NULL default"",
  [R19] varchar(15) NOT NULL default"",
  [R20] varchar(15) NOT NULL default"",
  [R21] varchar(15) NOT NULL default"",
  [R22] varchar(15) NOT NULL default"",
  [R23] varchar(15) NOT NULL default"",
  [R24] varchar(15) NOT NULL default"",
  [R25] varchar(15) NOT NULL default"",
  [R26] varchar(15) NOT NULL default"",
  [R27] varchar(15) NOT NULL default"",
  [R28] varchar(15) NOT NULL default"",
  [R29] varchar(15) NOT NULL default"",
  [R30] varchar(15) NOT NULL default""
);

-- Sample owner and portfolios.
INSERT INTO API_USER (NRId, GRUPA, Nazwa, Imie, Nazw, Mail, Tel, UST1, UST2, Hide, ID)
  VALUES (1, 'DEMO', 'Przyklad', 'Jan', 'Kowalski', 'jan@example.pl', '', '', '', '0', '1');

INSERT INTO API_PORTFEL_LST (NRId, ProdID, Nazwa, User, DataPrzel, ID)
  VALUES (1, 1, 'Portfel emerytalny', 'Przyklad', '2010-01-04', '1'),
         (2, 1, 'Akcje GPW', 'Przyklad', '2010-01-04', '2'),
         (3, 1, 'Lokata bezpieczna', 'Przyklad', '2011-03-01', '3');

INSERT INTO API_PORTFEL (Portfel, Walor, WalorID, Szt, Kwota, Data, Podatek, Prowizja, Operacja,
                         WALUTA, WartJ, DOKL, ID)
  VALUES ('Portfel emerytalny', 'Fundusz Obligacji Skarbowych', '1001', '120.5', '2410.00',
          '2010-01-04', '0', '0', 'K', 'PLN', '20.00', '2', '1'),
         ('Portfel emerytalny', 'Fundusz Akcji Polskich', '1002', '80', '3200.00',
          '2010-02-01', '0', '16.00', 'K', 'PLN', '40.00', '2', '2'),
         ('Portfel emerytalny', 'Fundusz Akcji Polskich', '1002', '20', '900.00',
          '2012-06-15', '19.00', '4.50', 'S', 'PLN', '45.00', '2', '3'),
         ('Akcje GPW', 'KGHM', 'KGH', '50', '4500.00', '2010-01-05', '0', '17.10', 'K', 'PLN',
          '90.00', '2', '4'),
         ('Akcje GPW', 'PKN Orlen', 'PKN', '100', '3800.00', '2010-01-05', '0', '14.44', 'K',
          'PLN', '38.00', '2', '5'),
         ('Akcje GPW', 'KGHM', 'KGH', '10', '1200.00', '2011-04-20', '39.90', '4.56', 'S', 'PLN',
          '120.00', '2', '6'),
         ('Lokata bezpieczna', 'Fundusz Pieniezny', '1003', '500', '5000.00', '2011-03-01', '0',
          '0', 'K', 'PLN', '10.00', '2', '7');

-- Commissions: one table of rates with its rows.
INSERT INTO API_PROW_LST (NRId, Nazwa, Rodzaj) VALUES (1, 'Dom maklerski', 'Akcje');
INSERT INTO API_PROW (Numer, DO, Prow) VALUES ('1', '5000', '0.38'), ('1', '999999999', '0.30');

-- Favourites, groups of instruments, chart lines and one panel.
INSERT INTO ULUBIONE (ID) VALUES ('KGH'), ('PKN'), ('1002');
INSERT INTO API_GRP_LST (GRP, User, ID) VALUES ('Ulubione akcje', 'Przyklad', '1');
INSERT INTO API_GRP (Nazwa, Hide, UST1, UST2, ID) VALUES ('Ulubione akcje', '0', '', '', '1');
INSERT INTO API_PRZEBIEGI (NAZWA, PLIK, PANEL, GRUBOSC, KOLOR, SLUPEK, RODZ, JEDN, OPIS, ID)
  VALUES ('KGHM', 'KGH', 'Panel 1', '2', 'clRed', '0', 'L', 'PLN', 'Kurs zamkniecia', '1'),
         ('PKN Orlen', 'PKN', 'Panel 1', '2', 'clBlue', '0', 'L', 'PLN', 'Kurs zamkniecia', '2');
INSERT INTO API_PANEL (NAZWA, USER, CB_OUT, CB_PRZEBIEG, CB_ZA_OKRES, DataStart, DataStop, ID)
  VALUES ('Panel 1', 'Przyklad', '0', '1', '0', '2010-01-04', '2012-12-31', '1');

COMMIT;
