// A read statement and its matching insert without the long (memo and
// binary) columns, for targets that cannot take them.

#include <vector>

#include "ado/recordset.h"
#include "fdk/facade/db_ferry.h"
#include "fdk/foundation/text_scan.h"

namespace fdk {

namespace {

constexpr int32_t kLongFieldAttribute = 128;

// Closes a probe recordset however the caller leaves.
struct ProbeCloser {
  RecordsetPtr& probe;
  ~ProbeCloser() {
    try {
      if (probe && probe->State() != 0) probe->Close();
    } catch (...) {
    }
  }
};

}  // namespace

void DbFerry::RemoveLongField(std::string& qryR, std::string& qryW, vb::Variant& msg) {
  int where = FindKeywordOutsideQuotes(1, qryR, " WHERE ");
  std::string probeText = (where > 0 ? qryR.substr(0, static_cast<size_t>(where - 1)) : qryR) + " where 1=2";
  std::vector<bool> isLong;
  std::string longNames;
  {
    RecordsetPtr probe = SQLRead(probeText);
    ProbeCloser closer{probe};
    if (!probe) return;
    for (const auto& field : probe->Fields()) {
      bool longField = (field->Attributes() & kLongFieldAttribute) != 0;
      isLong.push_back(longField);
      if (longField) AppendListItem(longNames, field->Name(), ", ");
    }
  }
  if (longNames.empty()) return;

  int from = FindKeywordOutsideQuotes(1, qryR, " FROM ");
  if (from == 0) return;
  std::string tail = qryR.substr(static_cast<size_t>(from - 1));
  std::string head = TrimSpaces(std::string_view(qryR).substr(0, static_cast<size_t>(from - 1)));
  std::vector<std::string> items = SplitText(head.size() > 7 ? head.substr(7) : std::string(), ",");
  std::string kept;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i >= isLong.size() || !isLong[i]) AppendListItem(kept, items[i], ", ");
  }
  qryR = "SELECT " + kept + tail;

  int into = FindKeywordOutsideQuotes(1, qryW, "INTO");
  std::string target = into > 0 ? TrimSpaces(std::string_view(qryW).substr(static_cast<size_t>(into + 3))) : qryW;
  std::string columns;
  {
    RecordsetPtr targetProbe = SQLRead("SELECT * FROM " + target + " WHERE 1=2");
    ProbeCloser closer{targetProbe};
    if (targetProbe) {
      int32_t count = targetProbe->Fields().Count();
      for (int32_t i = 0; i < count && static_cast<size_t>(i) < isLong.size(); ++i) {
        if (!isLong[static_cast<size_t>(i)]) AppendListItem(columns, targetProbe->Fields().Item(vb::Variant(i)).Name(), ", ");
      }
    }
  }
  qryW = "INSERT INTO " + target + "(" + columns + ")";
  msg = vb::Variant(longNames);
}

}  // namespace fdk
