-- FDK.mdb repository schema for SQLite 3.40 or later.
-- Applied once, by the build, to the new first-run database file FDK00.mdb.
-- Every connection that opens FDK.mdb must run PRAGMA foreign_keys = ON. The setting is per connection.
-- Tags: [spec] means a Part states it. [inf] means it follows from the Parts' statements.
--       [ours] means it is our soundness decision.

PRAGMA user_version = 1;                                  -- [ours] schema version, for later migrations

-- USER (Part 7.110)
CREATE TABLE USER (
    USER_ID        INTEGER      PRIMARY KEY AUTOINCREMENT, -- [spec] assigned by the database; [ours] never reused, never 0
    USER_NAME      VARCHAR(50)  NOT NULL COLLATE NOCASE,   -- [spec] up to 50 characters; [inf] case-blind equality
    USER_CODE      BLOB         NOT NULL                   -- [spec] binary, up to 50 bytes (size not enforced)
);
CREATE INDEX USER_NAME_IX ON USER (USER_NAME);            -- [ours] not UNIQUE: 7.110 keeps names unique in the program

-- QUERY (Part 7.106)
CREATE TABLE QUERY (
    USER_ID        INTEGER      NOT NULL,
    QUERY_NAME     VARCHAR(255) NOT NULL COLLATE NOCASE,
    QUERY_DEF      TEXT         NOT NULL,                  -- [spec] long text
    PRIMARY KEY (USER_ID, QUERY_NAME)                      -- [inf] unique per user by the name check; [ours] enforced
);

-- TASK (Parts 8.104, 8.101, 7.108)
CREATE TABLE TASK (
    USER_ID        INTEGER      NOT NULL,
    JOB_NAME       VARCHAR(255) NOT NULL COLLATE NOCASE,   -- by-name reference to Q_ALL_JOBS; may dangle [spec]
    LOG_FILE_NAME  VARCHAR(255) NOT NULL,
    STATUS         VARCHAR(10)  NOT NULL COLLATE NOCASE
                   CHECK (STATUS IN ('WAITING', 'INACTIVE', 'RUNNING', 'DONE')),                 -- [spec] values; [ours] CHECK
    ASK_TIME       DATETIME     NOT NULL
                   CHECK (ASK_TIME GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'), -- [ours] canonical text
    RUN_TIME       DATETIME
                   CHECK (RUN_TIME IS NULL OR
                          RUN_TIME GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'),
    TIME_USED      INTEGER,                                -- NULL until the first run [spec]
    NOTES          TEXT,                                   -- NULL unless a runner step failed [spec]
    PRIMARY KEY (USER_ID, JOB_NAME)                        -- [spec] one task per job and user; [ours] enforced
);
CREATE INDEX TASK_DUE_IX ON TASK (USER_ID, STATUS, ASK_TIME);          -- [ours] statement A and the due-task read

-- DB_OBJECT (Part 6.122). The system only reads it. Rows come from the seed in the first-run file.
CREATE TABLE DB_OBJECT (
    DBMS           VARCHAR(255) NOT NULL COLLATE NOCASE,   -- 'SQL', 'ORACLE', 'DB2', 'SYBASE'
    OBJECT_NAME    VARCHAR(255),                           -- NULL allowed: 6.122 gives the reader's failure for a NULL
    PARAM_NAME     VARCHAR(255),
    SELECT_ALL_SQL TEXT,
    SELECT_ONE_SQL TEXT,
    RESULT_TYPE    VARCHAR(255)
);                                                         -- [ours] no UNIQUE(DBMS, OBJECT_NAME): 6.122 gives the reader's failure for a duplicate
CREATE INDEX DB_OBJECT_DBMS_IX ON DB_OBJECT (DBMS);

-- BATCH_JOB (Parts 8.110, 8.102)
CREATE TABLE BATCH_JOB (
    USER_ID        INTEGER      NOT NULL,
    JOB_NAME       VARCHAR(255) NOT NULL COLLATE NOCASE,
    JOB_TYPE       VARCHAR(255) NOT NULL DEFAULT 'JOB_BATCH', -- [spec] always 'JOB_BATCH'
    JOB_DEF        TEXT         NOT NULL,                  -- [spec] long text, the script
    PRIMARY KEY (USER_ID, JOB_NAME)
);

-- DATA_TRANS_JOB (Parts 8.105, 7.130)
CREATE TABLE DATA_TRANS_JOB (
    USER_ID        INTEGER      NOT NULL,
    JOB_NAME       VARCHAR(255) NOT NULL COLLATE NOCASE,
    JOB_TYPE       VARCHAR(255) NOT NULL,                  -- may be '' (8.105 edge case); no CHECK
    ACTION_CODE    INTEGER,                                -- [spec] readers treat NULL as 0
    SOURCE_TABLE   VARCHAR(255) NOT NULL,                  -- table reference or 'SOURCE_BY_QUERY'
    SOURCE_FIELDS  TEXT         NOT NULL,                  -- column list, or a whole query kept as typed
    SOURCE_FILTER  TEXT,                                   -- [spec] readers treat NULL as empty
    TARGET_TABLE   VARCHAR(255) NOT NULL,
    TARGET_FIELDS  TEXT         NOT NULL,
    TARGET_FILTER  TEXT,
    DESCRIPTION    TEXT,
    PRIMARY KEY (USER_ID, JOB_NAME)
);

-- VALIDATION_JOB and VALIDATION_RULE (Parts 8.108, 7.130)
CREATE TABLE VALIDATION_JOB (
    JOB_ID         INTEGER      PRIMARY KEY AUTOINCREMENT, -- [spec] assigned by the database and read back; [ours] never reused
    USER_ID        INTEGER      NOT NULL,
    JOB_NAME       VARCHAR(255) NOT NULL COLLATE NOCASE,
    JOB_TYPE       VARCHAR(255) NOT NULL,                  -- 'VALIDATION' or 'VALIDATION_UDF'
    TABLE_NAME     TEXT,                                   -- [spec] a stored NULL reads as empty; may hold a SELECT
    KEY_FIELDS     VARCHAR(255),
    UNIQUE (USER_ID, JOB_NAME)
);

CREATE TABLE VALIDATION_RULE (
    JOB_ID         INTEGER      NOT NULL,                  -- logical reference to VALIDATION_JOB.JOB_ID; no FK (see notes)
    RULE_NO        INTEGER      NOT NULL,                  -- 1..n in list order
    RULE           TEXT,
    ERROR_MESSAGE  TEXT,                                   -- ' ' for user-function rules
    PRIMARY KEY (JOB_ID, RULE_NO)
);
-- Variant, not adopted: JOB_ID INTEGER NOT NULL REFERENCES VALIDATION_JOB (JOB_ID) ON DELETE CASCADE

-- COPY_DB, COPY_TABLE, COPY_COLUMN (Part 9.101)
CREATE TABLE COPY_DB (
    JOB_ID         INTEGER      PRIMARY KEY AUTOINCREMENT, -- [spec] generated, read back
    USER_ID        INTEGER      NOT NULL,
    JOB_NAME       VARCHAR(255) NOT NULL COLLATE NOCASE,
    TGT_DB_ALIAS   VARCHAR(255),
    SRC_DB_ALIAS   VARCHAR(255),
    DESCRIPTION    TEXT,
    UNIQUE (USER_ID, JOB_NAME)                             -- [spec] "unique per user by the replace rule of Save"
);

CREATE TABLE COPY_TABLE (
    COPY_TABLE_ID  INTEGER      PRIMARY KEY AUTOINCREMENT, -- [spec] generated, read back
    USER_ID        INTEGER      NOT NULL,
    JOB_ID         INTEGER      NOT NULL
                   REFERENCES COPY_DB (JOB_ID) ON DELETE CASCADE,                -- [ours] cascade (9.101 leaves it open)
    TGT_TABLE      VARCHAR(255) NOT NULL COLLATE NOCASE,
    COPY_INDEX     BOOLEAN      NOT NULL DEFAULT FALSE CHECK (COPY_INDEX IN (0, 1)), -- [spec] yes/no; Jet yes/no is never NULL
    COPY_DATA      BOOLEAN      NOT NULL DEFAULT FALSE CHECK (COPY_DATA IN (0, 1)),
    FILTER         TEXT,
    JOINS          TEXT,
    UNIQUE (JOB_ID, TGT_TABLE)                             -- [ours] makes the COPY_TABLE_ID read-back unambiguous
);
CREATE INDEX COPY_TABLE_USER_JOB_IX ON COPY_TABLE (USER_ID, JOB_ID);

CREATE TABLE COPY_COLUMN (
    COPY_TABLE_ID  INTEGER      NOT NULL
                   REFERENCES COPY_TABLE (COPY_TABLE_ID) ON DELETE CASCADE,    -- [ours] cascade
    TGT_COLUMN     VARCHAR(255),
    SRC_COLUMN     VARCHAR(255),
    SRC_TABLE      VARCHAR(255),
    ORDINAL_NO     INTEGER      NOT NULL,                  -- [spec] 1-based position
    PRIMARY KEY (COPY_TABLE_ID, ORDINAL_NO)
);

-- JOB_ORDER and JOB_RESULT (Part 7.107). Only the hidden menus use them; the definition is open.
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

-- Q_ALL_JOBS (Part 8.101): every saved job of every user
CREATE VIEW Q_ALL_JOBS (USER_ID, JOB_NAME, JOB_TYPE, TBL) AS
          SELECT USER_ID, JOB_NAME, JOB_TYPE,  'BATCH_JOB'      FROM BATCH_JOB
UNION ALL SELECT USER_ID, JOB_NAME, JOB_TYPE,  'DATA_TRANS_JOB' FROM DATA_TRANS_JOB
UNION ALL SELECT USER_ID, JOB_NAME, JOB_TYPE,  'VALIDATION_JOB' FROM VALIDATION_JOB
UNION ALL SELECT USER_ID, JOB_NAME, 'COPY_DB', 'COPY_DB'        FROM COPY_DB;
