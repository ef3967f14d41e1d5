#include "fdk/foundation/recordset_copy.h"

#include <string>
#include <vector>

#include "fdk/foundation/errors.h"
#include "fdk/foundation/text_scan.h"

namespace fdk {

namespace {

// A field without a name cannot be appended; it is copied under this one.
constexpr const char* kUnnamedField = "   ";

struct Layout {
  std::shared_ptr<ado::Recordset> copy;
  std::vector<ado::Field*> sourceFields;  // the source field of each copied field
};

Layout BuildLayout(ado::Recordset& source, std::string_view fieldList) {
  Layout layout;
  if (!IsMissingText(fieldList)) {
    for (const std::string& name : SplitText(fieldList, ",")) {
      layout.sourceFields.push_back(&source.Fields(vb::Variant(name)));
    }
  } else {
    const int32_t count = source.Fields().Count();
    for (int32_t i = 0; i < count; ++i) layout.sourceFields.push_back(&source.Fields(vb::Variant(i)));
  }
  layout.copy = ado::Recordset::Create();
  layout.copy->SetCursorLocation(ado::adUseClient);
  for (ado::Field* field : layout.sourceFields) {
    const std::string& name = field->Name();
    layout.copy->Fields().Append(name.empty() ? kUnnamedField : name, field->Type(), field->DefinedSize(),
                                 field->Attributes());
    ado::Field& added = layout.copy->Fields(vb::Variant(layout.copy->Fields().Count() - 1));
    added.SetAttributes(field->Attributes());  // the bits as they are, none added
    added.SetPrecision(field->Precision());
    added.SetNumericScale(field->NumericScale());
  }
  layout.copy->Open();
  return layout;
}

// Copies rows until the source ends or rowMax rows are copied (rowMax < 0:
// no limit; a limit below 1 still copies one row).
std::shared_ptr<ado::Recordset> CopyRows(ado::Recordset& source, std::string_view fieldList, int64_t rowMax) {
  Layout layout = BuildLayout(source, fieldList);
  ado::Recordset& copy = *layout.copy;
  std::vector<ado::Field*> targetFields;
  for (int32_t i = 0; i < copy.Fields().Count(); ++i) targetFields.push_back(&copy.Fields(vb::Variant(i)));
  // Each copied field takes the value of the source field it was made from,
  // by position, so fields of equal or blank-padded names keep their own values.
  int64_t copied = 0;
  while (!source.Eof()) {
    copy.AddNew();
    for (size_t i = 0; i < targetFields.size(); ++i) targetFields[i]->SetValue(layout.sourceFields[i]->Value());
    copy.Update();
    ++copied;
    if (rowMax >= 0 && copied >= rowMax) break;
    source.MoveNext();
  }
  if (copied > 0) copy.MoveFirst();
  return layout.copy;
}

}  // namespace

std::shared_ptr<ado::Recordset> CopyRecordset(ado::Recordset& source, std::string_view fieldList) {
  return CopyRows(source, fieldList, -1);
}

std::shared_ptr<ado::Recordset> CopyRecordsetTop(ado::Recordset& source, int32_t rowMax, std::string_view fieldList) {
  return CopyRows(source, fieldList, rowMax < 1 ? 1 : rowMax);
}

std::shared_ptr<ado::Recordset> CloneRecordsetLayout(ado::Recordset& source, std::string_view fieldList) {
  return BuildLayout(source, fieldList).copy;
}

std::shared_ptr<ado::Recordset> FirstResultRecordset(std::shared_ptr<vb::Collection>& results) {
  std::shared_ptr<vb::Collection> held = std::move(results);
  results.reset();
  if (!held) return nullptr;
  const vb::Variant& first = held->Item(vb::Variant(int32_t{1}));
  return first.isObject() ? first.objectAs<ado::Recordset>() : nullptr;
}

std::string GetConnectionProperty(ado::Connection& connection, std::string_view name) {
  try {
    return vb::CStr(connection.Properties().Item(vb::Variant(name)).value);
  } catch (...) {
    return {};
  }
}

}  // namespace fdk
