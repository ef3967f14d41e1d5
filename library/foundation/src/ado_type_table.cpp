#include "fdk/foundation/ado_type_table.h"

#include "ado/recordset.h"
#include "ado/types.h"
#include "vb/variant.h"

namespace fdk {

namespace {

constexpr std::array<AdoTypeEntry, kAdoTypeCount> kEntries = {{
    {"adSmallInt", 2, "N"},
    {"adInteger", 3, "N"},
    {"adSingle", 4, "X"},
    {"adDouble", 5, "X"},
    {"adCurrency", 6, "O"},
    {"adDate", 7, "D"},
    {"adBoolean", 11, "N"},
    {"adDecimal", 14, "NX"},
    {"adTinyInt", 16, "N"},
    {"adUnsignedTinyInt", 17, "N"},
    {"adUnsignedSmallInt", 18, "N"},
    {"adUnsignedInt", 19, "N"},
    {"adBigInt", 20, "N"},
    {"adUnsignedBigInt", 21, "N"},
    {"adGUID", 72, "O"},
    {"adBinary", 128, "B"},
    {"adChar", 129, "C"},
    {"adWChar", 130, "C"},
    {"adNumeric", 131, "NX"},
    {"adDBDate", 133, "D"},
    {"adDBTime", 134, "T"},
    {"adDBTimeStamp", 135, "D"},
    {"adVarChar", 200, "C"},
    {"adLongVarChar", 201, "C"},
    {"adVarWChar", 202, "C"},
    {"adLongVarWChar", 203, "C"},
    {"adVarBinary", 204, "B"},
    {"adLongVarBinary", 205, "B"},
}};

constexpr std::array<int32_t, 11> kIntegerFamily = {11, 16, 17, 2, 18, 3, 19, 20, 21, 14, 131};
constexpr std::array<int32_t, 4> kApproxFamily = {4, 5, 14, 131};
constexpr std::array<int32_t, 4> kDateFamily = {7, 133, 134, 135};

std::shared_ptr<ado::Recordset>& SharedTable() {
  static std::shared_ptr<ado::Recordset> table;
  return table;
}

}  // namespace

const std::array<AdoTypeEntry, kAdoTypeCount>& AdoTypeEntries() { return kEntries; }

std::span<const int32_t> IntegerFamily() { return kIntegerFamily; }
std::span<const int32_t> ApproxFamily() { return kApproxFamily; }
std::span<const int32_t> DateFamily() { return kDateFamily; }

std::span<const int32_t> FamilyOfGroup(std::string_view groupCode) {
  if (groupCode == "N") return kIntegerFamily;
  if (groupCode == "X") return kApproxFamily;
  return {};
}

std::shared_ptr<ado::Recordset> BuildAdoTypeTable() {
  auto table = ado::Recordset::Create();
  table->SetCursorLocation(ado::adUseClient);
  table->Fields().Append("TYPE_NAME", ado::adVarChar, 30);
  table->Fields().Append("DATA_TYPE", ado::adInteger);
  table->Fields().Append("GROUP_CODE", ado::adVarChar, 5);
  table->Open();
  for (const AdoTypeEntry& entry : kEntries) {
    table->AddNew();
    table->Fields("TYPE_NAME").SetValue(vb::Variant(entry.typeName));
    table->Fields("DATA_TYPE").SetValue(vb::Variant(entry.dataType));
    table->Fields("GROUP_CODE").SetValue(vb::Variant(entry.groupCode));
    table->Update();
  }
  table->MoveFirst();
  SharedTable() = table;
  return table;
}

std::shared_ptr<ado::Recordset> AdoTypeTable() {
  if (!SharedTable()) BuildAdoTypeTable();
  return SharedTable();
}

bool HasAdoTypeTable() { return SharedTable() != nullptr; }

std::string GetTypeGroup(int32_t dataType) {
  auto table = AdoTypeTable();
  table->SetFilter(vb::Variant("DATA_TYPE=" + std::to_string(dataType)));
  if (table->RecordCount() > 0) table->MoveFirst();
  // An unknown type leaves no current row: reading it raises the
  // recordset's own error, which the caller sees unchanged.
  return vb::CStr(table->Fields("GROUP_CODE").Value());
}

}  // namespace fdk
