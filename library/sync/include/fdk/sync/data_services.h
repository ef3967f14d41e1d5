#pragma once
// The data services on the difference sets: make a target agree with a
// source, move rows, list the differences, delete target rows by how they
// relate to the source. Each holds the work-table lock for its whole run.
// Targets reached through the engine are written by bulk transfer, all
// others by set-based statements routed across aliases.

#include <cstdint>
#include <string>

#include "fdk/ferry.h"

namespace fdk {

class SyncHost;

// TaskType 1 inserts missing rows, 2 updates differing rows (3 both, the
// update first), 4 relocates. The three counts start at 0 and count rows
// written; a row the target refuses counts in none of them (a relocation
// leaves it in the source and says so). After a failure part-way they hold
// the rows committed before it. Rows whose key holds a NULL are left alone
// and counted in the log.
void TransferRows(SyncHost& ferry, std::string source, std::string target, int32_t taskType, int32_t& rowsUpdated,
                  int32_t& rowsInserted, int32_t& rowsDeleted);

// The collection of CompareData: keys on one side only, then the differing
// rows of both sides, or texts where a set is empty; "No difference found."
// adds the rows with a NULL key that were left alone.
CollectionPtr CompareRows(SyncHost& ferry, std::string source, std::string target);

// Deletes target rows: 8 those whose key the source lacks, 16 those equal to
// their source row, 32 those that differ (48 both). Refuses any other task
// type before anything is read. Returns the rows deleted (32-bit); TaskType
// comes back without 8.
int32_t ClearRows(SyncHost& ferry, std::string source, std::string target, int32_t& taskType);

// The templates' self-test on a repository table of the application
// database on both sides: every work table is made and every template of
// the engine expanded and tried; it reports each and changes no database.
void TestTemplates(SyncHost& ferry);

// The 16-bit result of IDbFerry::ClearData: the count, at most 32767.
int16_t ClearDataResult(int32_t deleted);

}  // namespace fdk
