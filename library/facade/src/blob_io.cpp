// Long values in chunks: into client recordsets, files and parameters.

#include "fdk/facade/blob_io.h"

#include <fstream>
#include <vector>

#include "ado/command.h"
#include "ado/types.h"
#include "drivermap/drivermap.h"
#include "fdk/foundation/errors.h"
#include "fdk/foundation/notifier.h"
#include "vb/error.h"

namespace fdk {

namespace {

bool IsLongText(int32_t type) { return type == ado::adLongVarChar || type == ado::adLongVarWChar; }
bool IsLongType(int32_t type) { return IsLongText(type) || type == ado::adLongVarBinary; }

void CloseQuietly(const std::shared_ptr<ado::Recordset>& rs) {
  if (!rs || rs->State() != ado::adStateOpen) return;
  try {
    rs->Close();
  } catch (const std::exception&) {}
}

std::string DescriptionOf(const std::exception& e) {
  if (auto* error = dynamic_cast<const Error*>(&e)) return error->description();
  return e.what();
}

// Appends every chunk of a long field of the current row to the parameter.
void AppendChunks(ado::Field& field, ado::Parameter& parameter) {
  for (vb::Variant chunk = field.GetChunk(kTransferChunk); !chunk.isNull(); chunk = field.GetChunk(kTransferChunk))
    parameter.AppendChunk(chunk);
}

}  // namespace

void ExpandLineBreaks(std::string& text) {
  if (text.find("\r\n") != std::string::npos) return;
  if (text.find_first_of("\r\n") == std::string::npos) return;
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (char ch : text) {
    if (ch == '\r' || ch == '\n') {
      out += "\r\n";
    } else {
      out += ch;
    }
  }
  text = std::move(out);
}

std::shared_ptr<ado::Recordset> ReadLongFieldsToClient(ado::Connection& connection, const std::string& statement,
                                                       int /*conversionMode*/) {
  std::shared_ptr<ado::Recordset> source;
  std::shared_ptr<ado::Recordset> result;
  try {
    source = connection.Execute(statement, nullptr, ado::adOptionUnspecified);
    result = ado::Recordset::Create();
    result->SetCursorLocation(ado::adUseClient);
    const int32_t count = source->Fields().Count();
    std::vector<int32_t> types;
    for (int32_t i = 0; i < count; ++i) {
      ado::Field& field = source->Fields().Item(i);
      const int32_t type = field.Type();
      types.push_back(type);
      // The sizes are what the fields declare; values longer than that are
      // kept whole.
      if (IsLongText(type)) {
        result->Fields().Append(field.Name(), ado::adVarChar, 5000, -1);
        result->Fields().Item(i).SetAttributes(field.Attributes());
      } else if (type == ado::adLongVarBinary) {
        result->Fields().Append(field.Name(), ado::adVarBinary, 1000000, -1);
        result->Fields().Item(i).SetAttributes(field.Attributes());
      } else {
        result->Fields().Append(field.Name(), type, field.DefinedSize(), -1);
        ado::Field& added = result->Fields().Item(i);
        added.SetNumericScale(field.NumericScale());
        added.SetPrecision(field.Precision());
        added.SetAttributes(field.Attributes());
      }
    }
    result->SetCursorType(ado::adOpenStatic);
    result->SetLockType(ado::adLockOptimistic);
    result->Open();
    std::string text;
    vb::Bytes bytes;
    while (!source->Eof()) {
      result->AddNew();
      for (int32_t i = 0; i < count; ++i) {
        ado::Field& from = source->Fields().Item(i);
        ado::Field& to = result->Fields().Item(i);
        const int32_t type = types[static_cast<size_t>(i)];
        if (IsLongText(type)) {
          if (from.ActualSize() < 1) continue;
          text.clear();
          for (vb::Variant chunk = from.GetChunk(kClientChunk); !chunk.isNull(); chunk = from.GetChunk(kClientChunk))
            text += chunk.isString() ? chunk.str() : vb::CStr(chunk);
          ExpandLineBreaks(text);
          to.SetValue(text);
        } else if (type == ado::adLongVarBinary) {
          bytes.clear();
          bool any = false;
          for (vb::Variant chunk = from.GetChunk(kClientChunk); !chunk.isNull(); chunk = from.GetChunk(kClientChunk)) {
            any = true;
            const vb::Bytes& piece = chunk.bytes();
            bytes.insert(bytes.end(), piece.begin(), piece.end());
          }
          if (any) to.SetValue(bytes);
        } else if (!from.Value().isNull()) {
          to.SetValue(from.Value());
        }
      }
      result->Update();
      source->MoveNext();
    }
    source->Close();
    if (!result->Bof()) result->MoveFirst();
    return result;
  } catch (const std::exception& e) {
    CurrentNotifier().Notify(DescriptionOf(e), "");
    CloseQuietly(source);
    CloseQuietly(result);
    return nullptr;
  }
}

bool WriteLongFieldToFile(ado::Connection& connection, const std::string& statement, const std::string& fileName) {
  std::shared_ptr<ado::Recordset> rows;
  try {
    rows = connection.Execute(statement, nullptr, ado::adOptionUnspecified);
    // Opened for writing only after the statement ran: a failing statement
    // leaves an existing file alone.
    std::ofstream out(fileName, std::ios::binary | std::ios::app);
    if (!out) return false;
    bool ok = true;
    if (rows->State() == ado::adStateOpen && !rows->Eof() && rows->Fields().Count() > 0) {
      ado::Field& field = rows->Fields().Item(0);
      if (IsLongType(field.Type())) {
        out.close();
        out.open(fileName, std::ios::binary | std::ios::trunc);
        for (vb::Variant chunk = field.GetChunk(kTransferChunk); !chunk.isNull();
             chunk = field.GetChunk(kTransferChunk)) {
          if (chunk.type() == vb::VarType::ByteArray) {
            const vb::Bytes& b = chunk.bytes();
            out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
          } else {
            const std::string text = chunk.isString() ? chunk.str() : vb::CStr(chunk);
            out.write(text.data(), static_cast<std::streamsize>(text.size()));
          }
        }
      }
    }
    out.close();
    ok = !out.fail();
    CloseQuietly(rows);
    return ok;
  } catch (const std::exception&) {
    CloseQuietly(rows);
    return false;
  }
}

void ExecuteWithFileParameter(ado::Connection& connection, const std::string& statement, const std::string& fileName) {
  // Read whole first: the file may be a database this process holds, and
  // the statement may open a connection on it.
  std::string bytes;
  if (!drivermap::ReadWholeFile(fileName, bytes))
    RaiseLibError(liberr::kFreeText, "Cannot read the file '" + fileName + "'.");
  if (bytes.empty()) return;
  auto command = ado::Command::Create();
  command->SetActiveConnection(connection.shared_from_this());
  command->SetCommandText(statement);
  auto parameter = command->CreateParameter("", ado::adLongVarBinary, ado::adParamInput, 2147483647);
  command->Parameters().Append(parameter);
  vb::Bytes chunk;
  for (size_t at = 0; at < bytes.size(); at += static_cast<size_t>(kTransferChunk)) {
    const size_t size = std::min(bytes.size() - at, static_cast<size_t>(kTransferChunk));
    chunk.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                 bytes.begin() + static_cast<std::ptrdiff_t>(at + size));
    parameter->AppendChunk(chunk);
  }
  command->Execute();
}

int32_t TransferLongRows(ado::Connection& sourceConnection, ado::Connection& targetConnection,
                         const std::string& sourceStatement, const std::string& targetStatement) {
  int32_t count = 0;
  std::shared_ptr<ado::Recordset> rows;
  try {
    rows = sourceConnection.Execute(sourceStatement, nullptr, ado::adOptionUnspecified);
    auto command = ado::Command::Create();
    command->SetActiveConnection(targetConnection.shared_from_this());
    command->SetCommandText(targetStatement);
    const int32_t fields = rows->Fields().Count();
    std::vector<bool> isLong;
    for (int32_t i = 0; i < fields; ++i) {
      ado::Field& field = rows->Fields().Item(i);
      const int32_t type = field.Type();
      isLong.push_back(IsLongType(type));
      // Long text goes as text, so a text column receives characters, not
      // the bytes of some encoding.
      if (IsLongText(type)) {
        command->Parameters().Append(command->CreateParameter("", ado::adLongVarChar, ado::adParamInput, 2147483647));
      } else if (type == ado::adLongVarBinary) {
        command->Parameters().Append(command->CreateParameter("", ado::adLongVarBinary, ado::adParamInput, 2147483647));
      } else {
        command->Parameters().Append(command->CreateParameter("", ado::adBSTR, ado::adParamInput, field.DefinedSize()));
      }
    }
    while (!rows->Eof()) {
      for (int32_t i = 0; i < fields; ++i) command->Parameters().Item(i).SetValue(vb::Variant::Null());
      for (int32_t i = 0; i < fields; ++i) {
        ado::Field& field = rows->Fields().Item(i);
        ado::Parameter& parameter = command->Parameters().Item(i);
        if (isLong[static_cast<size_t>(i)]) {
          AppendChunks(field, parameter);
        } else {
          parameter.SetValue(field.Value());
        }
      }
      command->Execute();
      ++count;
      rows->MoveNext();
    }
    rows->Close();
  } catch (const std::exception& e) {
    CurrentNotifier().Notify(DescriptionOf(e), "");
    CloseQuietly(rows);
  }
  return count;
}

}  // namespace fdk
