// Validate2: rule columns computed by the Nimbrel server on the
// user-function database, decided here by their result kind.

#include "fdk/sync/udf_validation.h"

#include <algorithm>

#include "ado/field.h"
#include "ado/recordset.h"
#include "ado/types.h"
#include "fdk/foundation/errors.h"
#include "fdk/foundation/notifier.h"
#include "fdk/foundation/program_folder.h"
#include "fdk/foundation/recordset_copy.h"
#include "fdk/foundation/text_scan.h"
#include "fdk/sync/sync_host.h"
#include "fdk/validate.h"
#include "nimbrel/access_server.h"
#include "validation_steps.h"
#include "vb/text.h"
#include "vb/variant.h"

namespace fdk {

namespace {

enum class RuleKind { Text, Boolean, Integer, Unsupported };

RuleKind KindOfType(int32_t type) {
  switch (type) {
    case ado::adChar:
    case ado::adWChar:
    case ado::adVarChar:
    case ado::adVarWChar: return RuleKind::Text;
    case ado::adBoolean: return RuleKind::Boolean;
    // Any integer width: a value is compared with 0, never narrowed first.
    case ado::adTinyInt:
    case ado::adUnsignedTinyInt:
    case ado::adSmallInt:
    case ado::adUnsignedSmallInt:
    case ado::adInteger:
    case ado::adUnsignedInt:
    case ado::adBigInt:
    case ado::adUnsignedBigInt: return RuleKind::Integer;
    default: return RuleKind::Unsupported;
  }
}

// A Null value breaks the rule whatever its kind.
bool Passes(RuleKind kind, const vb::Variant& value) {
  if (kind == RuleKind::Unsupported) return true;  // told once; nothing decides it
  if (value.isNull() || value.isEmpty()) return false;
  switch (kind) {
    case RuleKind::Text: return vb::Trim(vb::CStr(value)).empty();
    case RuleKind::Boolean: return vb::CBool(value);
    case RuleKind::Integer: return vb::CDbl(value) == 0;
    case RuleKind::Unsupported: break;
  }
  return true;
}

bool IsSetRule(const std::string& rule) {
  const std::string upper = vb::Upper(vb::Trim(rule));
  return upper.rfind("UNIQUE(", 0) == 0 || upper.rfind("INSIDE(", 0) == 0;
}

// "[fdk_default_dbalias]." would name the user-function database, where the
// server runs the query: it names the application database instead, which
// the read-only server attaches read-only.
void ReachApplicationDatabase(std::string& query) {
  static constexpr std::string_view kPrefix = "[fdk_default_dbalias].";
  std::string lower = vb::Lower(query);
  if (lower.find(kPrefix) == std::string::npos) return;
  const std::string& path = AppDbPath();
  if (path.find_first_of(";[]") != std::string::npos)
    RaiseLibError(liberr::kFreeText, "The application database path " + path + " cannot be named in a query.");
  const std::string reference = "[;DATABASE=" + path + ";].";
  for (size_t at = lower.find(kPrefix); at != std::string::npos; at = lower.find(kPrefix, at + reference.size())) {
    query.replace(at, kPrefix.size(), reference);
    lower.replace(at, kPrefix.size(), reference);
  }
}

class NullValidate final : public IValidate {
 public:
  std::string ValidateRecord(vb::Collection&) override { return {}; }
};

}  // namespace

std::shared_ptr<IValidate> CreateValidate() { return std::make_shared<NullValidate>(); }

RecordsetPtr ReadViaAccessServer(const std::string& query, const std::string& databaseFile) {
  std::shared_ptr<nimbrel::_AccessServer> server;
  try {
    server = nimbrel::CreateObject(nimbrel::kAccessServerClassId);
    server->LoadApp();
    std::string file = databaseFile;
    server->OpenDB(file);
    std::string text = query;
    RecordsetPtr rows = server->Read(text);
    server->CloseDB();
    server->UnloadApp();
    return rows;
  } catch (const fdk::Error&) {
    if (server) {
      try {
        server->CloseDB();
        server->UnloadApp();
      } catch (...) {}
    }
    throw;
  }
}

RecordsetPtr ValidateTable2(SyncHost& ferry, std::string& tableName, std::string& keyFields,
                            std::vector<std::string>& rules, std::string& errLogBuffer) {
  vb::Collection keys;
  SplitToCollection(keyFields, keys);
  const int32_t keyCount = keys.Count();
  const Source source = AnalyzeSource(tableName);
  CheckKeys(source, keys);
  std::string ruleColumns;
  for (size_t i = 0; i < rules.size(); ++i) {
    // A set rule would take a rule column's place: refused before any read.
    if (IsSetRule(rules[i]))
      RaiseLibError(liberr::kFreeText, "Rule " + std::to_string(i + 1) + " (" + rules[i] +
                                           ") is refused: set rules cannot be used with user functions.");
    CheckCondition(rules[i], i);
    ruleColumns += ", " + rules[i];
  }
  std::string rowQuery = source.isQuery ? source.selectPart + ruleColumns + source.fromPart
                                        : "SELECT " + keyFields + ruleColumns + " FROM " + tableName;
  LowerCaseAliasPrefixes(rowQuery);
  ReachApplicationDatabase(rowQuery);
  ferry.FormatQuery(rowQuery, "");

  RecordsetPtr rows = ReadSourceRows(source, [&] { return ReadViaAccessServer(rowQuery, UserFunDbPath()); });
  RecordsetCloser closeRows(rows);
  if (rows->RecordCount() > 0) rows->MoveFirst();
  RecordsetPtr failing = CloneRecordsetLayout(*rows);
  RecordsetCloser closeFailing(failing);
  const int32_t fieldCount = rows->Fields().Count();

  std::vector<RuleKind> kinds(rules.size());
  for (size_t i = 0; i < rules.size(); ++i) {
    const int32_t at = keyCount + static_cast<int32_t>(i);
    if (at >= fieldCount) RaiseRuntimeError(kRuntimeSubscriptOutOfRange);
    kinds[i] = KindOfType(rows->Fields(vb::Variant(at)).Type());
    if (kinds[i] == RuleKind::Unsupported) CurrentNotifier().Notify(kUnsupportedRuleKind, "");
  }

  const bool single = rules.size() == 1;
  std::string rowText;
  for (; !rows->Eof(); rows->MoveNext()) {
    rowText.clear();
    bool failed = false;
    for (size_t i = 0; i < rules.size(); ++i) {
      const vb::Variant& value = rows->Fields(vb::Variant(keyCount + static_cast<int32_t>(i))).Value();
      if (Passes(kinds[i], value)) continue;
      failed = true;
      if (rowText.empty()) {
        rowText = "Row(";
        for (int32_t k = 0; k < keyCount; ++k)
          rowText += (k ? ", " : "") + ValueText(rows->Fields(vb::Variant(k)).Value());
        rowText += ")";
      }
      std::string line = rowText;
      const std::string number = std::to_string(i + 1);
      if (single) line += ": " + ValueText(value);
      else if (kinds[i] == RuleKind::Boolean) line += ": Rule" + number + "broken";
      else if (kinds[i] == RuleKind::Text) line += ": Rule" + number + "broken, " + ValueText(value);
      else line += ": Rule" + number + "broken, Value=" + ValueText(value);
      if (!errLogBuffer.empty()) errLogBuffer += "\r\n";
      errLogBuffer += line;
    }
    if (!failed) continue;
    failing->AddNew();
    for (int32_t f = 0; f < fieldCount; ++f)
      failing->Fields(vb::Variant(f)).SetValue(rows->Fields(vb::Variant(f)).Value());
    failing->Update();
  }
  if (failing->RecordCount() > 0) failing->MoveFirst();
  RecordsetPtr result = std::move(failing);
  return result;
}

}  // namespace fdk
