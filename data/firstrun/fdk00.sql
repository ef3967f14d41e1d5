-- Repository schema of the application database, for SQLite 3.40 or later.
-- The build applies it once to the new first-run file FDK00.mdb.
-- Every connection that opens FDK.mdb must run PRAGMA foreign_keys = ON; the setting is per connection.

PRAGMA user_version = 1;                                  -- schema version, for later migrations

-- USER
CREATE TABLE USER (
    USER_ID        INTEGER      PRIMARY KEY AUTOINCREMENT, -- assigned by the database; never reused, never 0
    USER_NAME      VARCHAR(50)  NOT NULL COLLATE NOCASE,   -- up to 50 characters; case-blind equality
    USER_CODE      BLOB         NOT NULL                   -- binary, up to 50 bytes (size not enforced)
);
CREATE INDEX USER_NAME_IX ON USER (USER_NAME);            -- not UNIQUE: the program keeps names unique

-- QUERY
CREATE TABLE QUERY (
    USER_ID        INTEGER      NOT NULL,
    QUERY_NAME     VARCHAR(255) NOT NULL COLLATE NOCASE,
    QUERY_DEF      LONGTEXT     NOT NULL,                  -- long text
    PRIMARY KEY (USER_ID, QUERY_NAME)                      -- unique per user
);

-- TASK
CREATE TABLE TASK (
    USER_ID        INTEGER      NOT NULL,
    JOB_NAME       VARCHAR(255) NOT NULL COLLATE NOCASE,   -- by-name reference to Q_ALL_JOBS that may dangle
    LOG_FILE_NAME  VARCHAR(255) NOT NULL,
    STATUS         VARCHAR(10)  NOT NULL COLLATE NOCASE
                   CHECK (STATUS IN ('WAITING', 'INACTIVE', 'RUNNING', 'DONE')),                 -- the four states
    ASK_TIME       DATETIME     NOT NULL
                   CHECK (ASK_TIME GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'), -- canonical text
    RUN_TIME       DATETIME
                   CHECK (RUN_TIME IS NULL OR
                          RUN_TIME GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'),
    TIME_USED      INTEGER,                                -- NULL until the first run
    NOTES          TEXT,                                   -- NULL unless a runner step failed
    PRIMARY KEY (USER_ID, JOB_NAME)                        -- one task per job and user
);
CREATE INDEX TASK_DUE_IX ON TASK (USER_ID, STATUS, ASK_TIME);          -- the due-task reads

-- DB_OBJECT. The system only reads it. Rows come from the seed in the first-run file.
CREATE TABLE DB_OBJECT (
    DBMS           VARCHAR(255) NOT NULL COLLATE NOCASE,   -- 'SQL', 'ORACLE', 'DB2', 'SYBASE'
    OBJECT_NAME    VARCHAR(255),                           -- NULL allowed: the reader reports a NULL as a failure
    PARAM_NAME     VARCHAR(255),
    SELECT_ALL_SQL TEXT,
    SELECT_ONE_SQL TEXT,
    RESULT_TYPE    VARCHAR(255)
);                                                         -- no UNIQUE(DBMS, OBJECT_NAME): the reader reports a duplicate as a failure
CREATE INDEX DB_OBJECT_DBMS_IX ON DB_OBJECT (DBMS);

-- BATCH_JOB
CREATE TABLE BATCH_JOB (
    USER_ID        INTEGER      NOT NULL,
    JOB_NAME       VARCHAR(255) NOT NULL COLLATE NOCASE,
    JOB_TYPE       VARCHAR(255) NOT NULL DEFAULT 'JOB_BATCH', -- always 'JOB_BATCH'
    JOB_DEF        LONGTEXT     NOT NULL,                  -- long text, the script
    PRIMARY KEY (USER_ID, JOB_NAME)
);

-- DATA_TRANS_JOB
CREATE TABLE DATA_TRANS_JOB (
    USER_ID        INTEGER      NOT NULL,
    JOB_NAME       VARCHAR(255) NOT NULL COLLATE NOCASE,
    JOB_TYPE       VARCHAR(255) NOT NULL,                  -- may be ''; no CHECK
    ACTION_CODE    INTEGER,                                -- readers treat NULL as 0
    SOURCE_TABLE   VARCHAR(255) NOT NULL,                  -- table reference or 'SOURCE_BY_QUERY'
    SOURCE_FIELDS  TEXT         NOT NULL,                  -- column list, or a whole query kept as typed
    SOURCE_FILTER  TEXT,                                   -- readers treat NULL as empty
    TARGET_TABLE   VARCHAR(255) NOT NULL,
    TARGET_FIELDS  TEXT         NOT NULL,
    TARGET_FILTER  TEXT,
    DESCRIPTION    TEXT,
    PRIMARY KEY (USER_ID, JOB_NAME)
);

-- VALIDATION_JOB and VALIDATION_RULE
CREATE TABLE VALIDATION_JOB (
    JOB_ID         INTEGER      PRIMARY KEY AUTOINCREMENT, -- assigned by the database and read back; never reused
    USER_ID        INTEGER      NOT NULL,
    JOB_NAME       VARCHAR(255) NOT NULL COLLATE NOCASE,
    JOB_TYPE       VARCHAR(255) NOT NULL,                  -- 'VALIDATION' or 'VALIDATION_UDF'
    TABLE_NAME     TEXT,                                   -- a stored NULL reads as empty; may hold a SELECT
    KEY_FIELDS     VARCHAR(255),
    UNIQUE (USER_ID, JOB_NAME)
);

CREATE TABLE VALIDATION_RULE (
    JOB_ID         INTEGER      NOT NULL,                  -- logical reference to VALIDATION_JOB.JOB_ID; no FK: rule rows outlive their job
    RULE_NO        INTEGER      NOT NULL,                  -- 1..n in list order
    RULE           TEXT,
    ERROR_MESSAGE  TEXT,                                   -- ' ' for user-function rules
    PRIMARY KEY (JOB_ID, RULE_NO)
);
-- Variant, not adopted: JOB_ID INTEGER NOT NULL REFERENCES VALIDATION_JOB (JOB_ID) ON DELETE CASCADE

-- COPY_DB, COPY_TABLE, COPY_COLUMN
CREATE TABLE COPY_DB (
    JOB_ID         INTEGER      PRIMARY KEY AUTOINCREMENT, -- generated, read back
    USER_ID        INTEGER      NOT NULL,
    JOB_NAME       VARCHAR(255) NOT NULL COLLATE NOCASE,
    TGT_DB_ALIAS   VARCHAR(255),
    SRC_DB_ALIAS   VARCHAR(255),
    DESCRIPTION    TEXT,
    UNIQUE (USER_ID, JOB_NAME)                             -- unique per user
);

CREATE TABLE COPY_TABLE (
    COPY_TABLE_ID  INTEGER      PRIMARY KEY AUTOINCREMENT, -- generated, read back
    USER_ID        INTEGER      NOT NULL,
    JOB_ID         INTEGER      NOT NULL
                   REFERENCES COPY_DB (JOB_ID) ON DELETE CASCADE,                -- cascade
    TGT_TABLE      VARCHAR(255) NOT NULL COLLATE NOCASE,
    COPY_INDEX     BOOLEAN      NOT NULL DEFAULT FALSE CHECK (COPY_INDEX IN (0, 1)), -- yes/no; Jet yes/no is never NULL
    COPY_DATA      BOOLEAN      NOT NULL DEFAULT FALSE CHECK (COPY_DATA IN (0, 1)),
    FILTER         TEXT,
    JOINS          TEXT,
    UNIQUE (JOB_ID, TGT_TABLE)                             -- makes the COPY_TABLE_ID read-back unambiguous
);
CREATE INDEX COPY_TABLE_USER_JOB_IX ON COPY_TABLE (USER_ID, JOB_ID);

CREATE TABLE COPY_COLUMN (
    COPY_TABLE_ID  INTEGER      NOT NULL
                   REFERENCES COPY_TABLE (COPY_TABLE_ID) ON DELETE CASCADE,    -- cascade
    TGT_COLUMN     VARCHAR(255),
    SRC_COLUMN     VARCHAR(255),
    SRC_TABLE      VARCHAR(255),
    ORDINAL_NO     INTEGER      NOT NULL,                  -- 1-based position
    PRIMARY KEY (COPY_TABLE_ID, ORDINAL_NO)
);

-- JOB_ORDER and JOB_RESULT. Only the hidden menus use them; the definition is open.
CREATE TABLE JOB_ORDER (
    USER_ID        INTEGER      NOT NULL,
    JOB_NAME       VARCHAR(255) NOT NULL COLLATE NOCASE
);
CREATE INDEX JOB_ORDER_IX ON JOB_ORDER (USER_ID, JOB_NAME);

CREATE TABLE JOB_RESULT (
    USER_ID        INTEGER      NOT NULL,
    JOB_NAME       VARCHAR(255) NOT NULL COLLATE NOCASE
);
CREATE INDEX JOB_RESULT_IX ON JOB_RESULT (USER_ID, JOB_NAME);

-- Q_ALL_JOBS: every saved job of every user
CREATE VIEW Q_ALL_JOBS (USER_ID, JOB_NAME, JOB_TYPE, TBL) AS
          SELECT USER_ID, JOB_NAME, JOB_TYPE,  'BATCH_JOB'      FROM BATCH_JOB
UNION ALL SELECT USER_ID, JOB_NAME, JOB_TYPE,  'DATA_TRANS_JOB' FROM DATA_TRANS_JOB
UNION ALL SELECT USER_ID, JOB_NAME, JOB_TYPE,  'VALIDATION_JOB' FROM VALIDATION_JOB
UNION ALL SELECT USER_ID, JOB_NAME, 'COPY_DB', 'COPY_DB'        FROM COPY_DB;


-- Items of the database-information menu for the products that have them (examples; untested against these servers).
INSERT INTO DB_OBJECT (DBMS, OBJECT_NAME, PARAM_NAME, SELECT_ALL_SQL, SELECT_ONE_SQL, RESULT_TYPE) VALUES
('SQL', 'Procedures', 'Procedure',
 'SELECT name FROM sys.procedures ORDER BY name',
 'SELECT OBJECT_DEFINITION(OBJECT_ID(''?''))', 'TEXT'),
('SQL', 'Table Columns', 'Schema, Table',
 'SELECT TABLE_SCHEMA, TABLE_NAME FROM INFORMATION_SCHEMA.TABLES ORDER BY TABLE_SCHEMA, TABLE_NAME',
 'SELECT COLUMN_NAME, DATA_TYPE, CHARACTER_MAXIMUM_LENGTH, IS_NULLABLE FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_SCHEMA = ''?'' AND TABLE_NAME = ''?'' ORDER BY ORDINAL_POSITION',
 'RECORDSET'),
('ORACLE', 'Procedures', 'Procedure',
 'SELECT OBJECT_NAME FROM USER_OBJECTS WHERE OBJECT_TYPE = ''PROCEDURE'' ORDER BY OBJECT_NAME',
 'SELECT TEXT FROM USER_SOURCE WHERE NAME = ''?'' AND TYPE = ''PROCEDURE'' ORDER BY LINE', 'TEXT'),
('DB2', 'Procedures', 'Schema, Procedure',
 'SELECT ROUTINESCHEMA, ROUTINENAME FROM SYSCAT.ROUTINES WHERE ROUTINETYPE = ''P'' ORDER BY ROUTINESCHEMA, ROUTINENAME',
 'SELECT TEXT FROM SYSCAT.ROUTINES WHERE ROUTINESCHEMA = ''?'' AND ROUTINENAME = ''?''', 'TEXT');
