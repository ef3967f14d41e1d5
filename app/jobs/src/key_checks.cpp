/*
 * Turns the library's uniqueness and key-mapping checks into text for a report. Each check fills a
 * local holder with the bad rows, and the text is built before that holder closes them. Uniqueness
 * is judged by whether rows came back, key mapping by the call's returned flag.
 */
#include "ferrydesk/jobs/key_checks.h"

#include "ado/recordset.h"
#include "fdk/ferry.h"
#include "ferrydesk/foundation/rendering.h"
#include "vb/error.h"
#include "vb/text.h"

namespace ferrydesk {

namespace {

// The bad rows belong to the check for its length only: closed however it
// ends, so no reader stays open on the alias.
class BadRows {
 public:
  BadRows() = default;
  BadRows(const BadRows&) = delete;
  BadRows& operator=(const BadRows&) = delete;
  ~BadRows() {
    // An exception that left a destructor would end the program, so an error on closing is
    // dropped.
    try {
      if (rows && rows->State() == ado::adStateOpen) rows->Close();
    } catch (const fdk::Error&) {}
  }
  fdk::RecordsetPtr rows;
};

bool Open(const fdk::RecordsetPtr& rows) { return rows && rows->State() == ado::adStateOpen; }

}  // namespace

std::string KeyCheckText(const std::string& table, const std::string& filter) {
  std::string text = vb::Trim(table);
  const std::string condition = vb::Trim(filter);
  // A table "Orders" with the filter "ID>5" gives "Orders on ID>5"; a blank filter adds nothing.
  if (!condition.empty()) text += " on " + condition;
  return text;
}

std::string CheckUniquenessText(fdk::IDbFerry& man, const std::string& tableText) {
  BadRows bad;
  man.CheckUniqueness(tableText, bad.rows);
  if (!Open(bad.rows) || bad.rows->Eof()) return "Uniqueness check OK";
  bad.rows->MoveFirst();
  return "Uniqueness check failed, the bad records are\r\n" + RecordsetToReportText(*bad.rows);
}

std::string CheckKeyMappingText(fdk::IDbFerry& man, const std::string& fkText, const std::string& pkText) {
  BadRows bad;
  if (man.CheckKeyMapping(fkText, bad.rows, pkText, "", "", "", "")) return "Key mapping check OK";
  if (!Open(bad.rows)) return "Key mapping check failed, There are 0 bad records as follows\r\n";
  const int32_t count = bad.rows->RecordCount();
  // An empty recordset stands at Bof and Eof at once, and MoveFirst on it raises an error in ADO.
  if (!bad.rows->Bof() || !bad.rows->Eof()) bad.rows->MoveFirst();
  return "Key mapping check failed, There are " + std::to_string(count) + " bad records as follows\r\n" +
         RecordsetToReportText(*bad.rows);
}

}  // namespace ferrydesk
