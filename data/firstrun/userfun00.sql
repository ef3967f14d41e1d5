-- The user-function database of a new program folder: the table of user
-- functions, empty. A body is one expression over the parameters.
CREATE TABLE USER_FUNCTION (
  FUNCTION_NAME VARCHAR(64) NOT NULL PRIMARY KEY COLLATE NOCASE,
  PARAMETERS VARCHAR(255),
  RESULT_KIND VARCHAR(10) NOT NULL,
  BODY TEXT NOT NULL,
  DESCRIPTION VARCHAR(255)
);
