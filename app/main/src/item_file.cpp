#include "ferrydesk/main/item_file.h"

#include <sodium.h>

#include <cstring>

#include "ado/command.h"
#include "ado/connection.h"
#include "ado/recordset.h"
#include "fdk/foundation/workspace_file.h"
#include "ferrydesk/foundation/program.h"
#include "vb/error.h"
#include "vb/errors.h"
#include "vb/variant.h"

namespace ferrydesk {

namespace {

const char kSource[] = "ItemFile";

fdk::ScramblerKeys& Keys() {
  static fdk::ScramblerKeys keys{"3141592", "QuietHarbours"};
  return keys;
}

void RequireSodium() {
  if (sodium_init() < 0) vb::Raise(vb::kErrCannotCreate, kSource, "The password library cannot start.");
}

std::string HashPassword(const std::string& password) {
  RequireSodium();
  char hash[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(hash, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    vb::Raise(vb::kErrOutOfMemory, kSource, "Not enough memory to hash the password.");
  return hash;
}

// False for a code that is no hash of ours as well as for a wrong password.
bool VerifyPassword(const std::string& code, const std::string& password) {
  RequireSodium();
  if (code.empty() || code.size() >= crypto_pwhash_STRBYTES || code.find('\0') != std::string::npos) return false;
  return crypto_pwhash_str_verify(code.c_str(), password.data(), password.size()) == 0;
}

std::string CodeText(const vb::Variant& value) {
  if (const vb::Bytes* bytes = value.get_if<vb::Bytes>()) return std::string(bytes->begin(), bytes->end());
  if (value.isNull() || value.isEmpty()) return {};
  return vb::CStr(value);
}

}  // namespace

const fdk::ScramblerKeys& LogonKeys() { return Keys(); }
void SetLogonKeys(fdk::ScramblerKeys keys) { Keys() = std::move(keys); }

std::string SaveItemList(const std::string& path, const std::string& separator, const std::string& digitKey,
                         const std::string& letterKey, const std::vector<std::string>& items) {
  std::string joined;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) joined += separator;
    joined += items[i];
  }
  std::string errText;
  fdk::WriteStringToFile(fdk::ScrambleText(joined, digitKey, letterKey), path, errText);
  return errText;
}

std::string LoadItemList(const std::string& path, const std::string& separator, const std::string& digitKey,
                         const std::string& letterKey, std::vector<std::string>& items) {
  std::string text;
  std::string errText;
  try {
    fdk::ReadFileToString(text, path, errText);
  } catch (const fdk::Error& e) {
    return e.description();
  }
  if (!errText.empty()) return errText;
  text = fdk::UnscrambleText(text, digitKey, letterKey);
  size_t p = 0;
  for (std::string& item : items) {
    item.clear();
    if (p >= text.size()) continue;
    size_t found = separator.empty() ? std::string::npos : text.find(separator, p);
    if (found == std::string::npos) found = text.size();
    item = text.substr(p, found - p);
    p = found + separator.size();
  }
  return {};
}

int32_t CharCount(const std::string& text) {
  int32_t count = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++count;
  return count;
}

bool AddRepositoryUser(const std::string& userName, const std::string& password,
                       const std::shared_ptr<ado::Connection>& connection, std::string& errText) {
  try {
    if (!connection) vb::Raise(vb::kErrObjectNotSet, kSource, "The repository connection is not open.");
    const std::string code = HashPassword(password);
    auto command = ado::Command::Create();
    command->SetActiveConnection(connection);
    command->SetCommandText("INSERT INTO USER(USER_NAME, USER_CODE) VALUES(?, ?)");
    command->SetCommandType(ado::adCmdText);
    command->SetPrepared(true);
    command->Parameters().Append(command->CreateParameter("UNAME", ado::adVarWChar, ado::adParamInput, 50));
    command->Parameters().Append(
        command->CreateParameter("UPWD", ado::adVarBinary, ado::adParamInput, static_cast<int64_t>(code.size())));
    command->Parameters()[0].SetValue(userName);
    command->Parameters()[1].SetValue(vb::Bytes(code.begin(), code.end()));
    int64_t affected = 0;
    command->Execute(&affected);
    command->SetActiveConnection(nullptr);
    return affected != 0;
  } catch (const fdk::Error& e) {
    errText = e.description();
  } catch (const std::exception& e) {
    errText = e.what();
  }
  return false;
}

int32_t CheckRepositoryUser(const std::string& userName, const std::string& password,
                            const std::shared_ptr<ado::Connection>& connection, std::string& message) {
  message.clear();
  try {
    if (!connection) vb::Raise(vb::kErrObjectNotSet, kSource, "The repository connection is not open.");
    auto command = ado::Command::Create();
    command->SetActiveConnection(connection);
    command->SetCommandText("SELECT USER_CODE, USER_ID FROM USER WHERE USER_NAME=? ORDER BY USER_ID");
    command->Parameters().Append(command->CreateParameter("UNAME", ado::adVarWChar, ado::adParamInput, 50, userName));
    std::shared_ptr<ado::Recordset> rows = command->Execute();
    command->SetActiveConnection(nullptr);
    if (!rows || rows->State() != ado::adStateOpen || rows->Eof()) {
      if (rows && rows->State() == ado::adStateOpen) rows->Close();
      message = "NoUser";
      return 0;
    }
    const std::string code = CodeText((*rows)["USER_CODE"]);
    const int32_t id = vb::CLng((*rows)["USER_ID"]);
    rows->Close();
    if (!VerifyPassword(code, password)) {
      message = "BadPassword";
      return 0;
    }
    return id;
  } catch (const fdk::Error& e) {
    message = e.description();
  } catch (const std::exception& e) {
    message = e.what();
  }
  return 0;
}

std::string GetUserID() { return TheProgram().userID; }

std::string SetUserID() {
  Program& program = TheProgram();
  if (!program.userID.empty()) return {};
  if (program.UserName.empty() || program.UserCode.empty()) return "NoUser";
  std::string message;
  const int32_t id = CheckRepositoryUser(program.UserName, program.UserCode, program.FdkCon, message);
  if (id != 0) program.userID = std::to_string(id);
  return message;
}

std::string LogonFailureText(const std::string& userName, const std::string& message) {
  if (userName.empty()) return {};
  return message == "NoUser" || message == "BadPassword" ? kNotLoggedOn : std::string();
}

void CheckUser(const std::string& userName, const std::string& password, std::string& message) {
  message.clear();
  if (!userName.empty()) CheckRepositoryUser(userName, password, TheProgram().FdkCon, message);
  if (password.empty() && message.empty()) message = "BadPassword";
}

}  // namespace ferrydesk
