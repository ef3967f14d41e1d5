#pragma once
// Jet's statement forms in SQLite's terms: DELETE * and DELETE t.*, aliases
// without AS, UPDATE over several tables, SELECT ... INTO (also into another
// database), INSERT INTO ... IN, Jet's CREATE TABLE types and CREATE INDEX
// options, and SELECT TOP n.

#include "jet_statement.h"

namespace appdb {

// SELECT TOP n, in any SELECT of the statement, becomes LIMIT n at the end of
// that SELECT.
void TranslateTop(Toks& toks);

// The form that the statement's first word names, rewritten; SELECT ... INTO
// and its target's declaration leave st.intoTarget and st.intoCreate set.
void TranslateStatementForm(JetStatement& st);

}  // namespace appdb
