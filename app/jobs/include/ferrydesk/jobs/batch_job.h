#pragma once
// The batch job row without its window: the statements that store a
// script in BATCH_JOB and the read of a stored script.

#include <cstdint>
#include <optional>
#include <string>

namespace fdk {
class IDbFerry;
}

namespace ferrydesk {

// The text a definition box's script is stored as: blanks (not line
// breaks) trimmed from both ends, lines ended by CR LF.
std::string BatchDefinitionText(const std::string& typed);

// The statements of a save; each text enters with its quotes doubled once.
std::string InsertBatchJobSql(int64_t userId, const std::string& jobName, const std::string& definition);
std::string UpdateBatchJobSql(int64_t userId, const std::string& openedName, const std::string& definition);

// The user's stored script of that name, none when there is no row.
// Errors are raised.
std::optional<std::string> ReadBatchJobDefinition(fdk::IDbFerry& man, int64_t userId, const std::string& jobName);

}  // namespace ferrydesk
