-- The example database of a new program folder: a small shop with customers,
-- products and their orders, for a first query such as
--   SELECT c.NAME, p.TITLE, o.QUANTITY FROM ORDERS o
--   INNER JOIN CUSTOMER c ON c.CUSTOMER_ID = o.CUSTOMER_ID
--   INNER JOIN PRODUCT p ON p.PRODUCT_ID = o.PRODUCT_ID

CREATE TABLE CUSTOMER (
    CUSTOMER_ID    INTEGER      PRIMARY KEY,
    NAME           VARCHAR(50)  NOT NULL,
    CITY           VARCHAR(50),
    JOINED         DATETIME
);

CREATE TABLE PRODUCT (
    PRODUCT_ID     INTEGER      PRIMARY KEY,
    TITLE          VARCHAR(80)  NOT NULL,
    PRICE          DOUBLE       NOT NULL,
    IN_STOCK       BOOLEAN      NOT NULL DEFAULT TRUE CHECK (IN_STOCK IN (0, 1))
);

CREATE TABLE ORDERS (
    ORDER_ID       INTEGER      PRIMARY KEY,
    CUSTOMER_ID    INTEGER      NOT NULL REFERENCES CUSTOMER (CUSTOMER_ID),
    PRODUCT_ID     INTEGER      NOT NULL REFERENCES PRODUCT (PRODUCT_ID),
    QUANTITY       INTEGER      NOT NULL CHECK (QUANTITY > 0),
    ORDERED        DATETIME     NOT NULL,
    NOTE           TEXT
);
CREATE INDEX ORDERS_CUSTOMER_IX ON ORDERS (CUSTOMER_ID);

INSERT INTO CUSTOMER (CUSTOMER_ID, NAME, CITY, JOINED) VALUES
(1, 'Harbour Supplies', 'Kingsport', '2024-03-01 00:00:00'),
(2, 'North Quay Traders', 'Elmsworth', '2024-06-15 00:00:00'),
(3, 'Lantern Books', 'Kingsport', '2025-01-20 00:00:00'),
(4, 'Mira Okafor', NULL, NULL);

INSERT INTO PRODUCT (PRODUCT_ID, TITLE, PRICE, IN_STOCK) VALUES
(1, 'Rope, 20 m', 18.5, 1),
(2, 'Brass lantern', 42.0, 1),
(3, 'Tide table 2026', 6.25, 0),
(4, 'Oilskin jacket', 129.9, 1);

INSERT INTO ORDERS (ORDER_ID, CUSTOMER_ID, PRODUCT_ID, QUANTITY, ORDERED, NOTE) VALUES
(1, 1, 1, 10, '2025-02-03 09:15:00', NULL),
(2, 1, 2, 2, '2025-02-03 09:15:00', 'gift wrap'),
(3, 2, 4, 5, '2025-04-11 14:30:00', NULL),
(4, 3, 3, 30, '2025-11-28 10:00:00', 'for the spring catalogue'),
(5, 2, 1, 4, '2026-01-07 16:45:00', NULL),
(6, 4, 2, 1, '2026-02-14 11:20:00', NULL);
