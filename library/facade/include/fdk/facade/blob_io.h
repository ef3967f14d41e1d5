#pragma once
// Long values (long text, long binary) read, written and moved in chunks
// over ADO connections: the alias's own or the application database's.

#include <cstdint>
#include <memory>
#include <string>

#include "ado/connection.h"
#include "ado/recordset.h"

namespace fdk {

// Chunk sizes: 2000 into a client recordset, 1024 everywhere else.
inline constexpr int64_t kClientChunk = 2000;
inline constexpr int64_t kTransferChunk = 1024;

// When text holds no CR LF pair, every CR and every LF becomes CR LF.
void ExpandLineBreaks(std::string& text);

// The statement's rows in a fabricated client recordset, long values read
// whole in chunks (long text with its line breaks expanded). On an error the
// notifier shows it and the result is null. conversionMode is always 0.
std::shared_ptr<ado::Recordset> ReadLongFieldsToClient(ado::Connection& connection, const std::string& statement,
                                                       int conversionMode = 0);

// The first field of the statement's first row into the file: a long value's
// bytes (long text as UTF-8); any other type writes nothing (the file is
// made empty when new). False when the statement or the write failed.
bool WriteLongFieldToFile(ado::Connection& connection, const std::string& statement, const std::string& fileName);

// Runs the statement (one "?") once with the file's bytes as its long
// parameter, sent in chunks; an empty file runs nothing.
void ExecuteWithFileParameter(ado::Connection& connection, const std::string& statement, const std::string& fileName);

// Runs the target statement once per row of the source statement, the
// source fields as its parameters in order; long values in chunks. On an
// error the notifier shows it; the result is the rows executed.
int32_t TransferLongRows(ado::Connection& sourceConnection, ado::Connection& targetConnection,
                         const std::string& sourceStatement, const std::string& targetStatement);

}  // namespace fdk
