// Exports shared by every family: error texts, settings and small utilities.
#include <cstring>

#include "engine_state.h"
#include "errors.h"
#include "vb/text.h"
#include "vb/utf8.h"
#include "vorx.h"

using namespace vorx;

namespace {

void CopyInto(char* buffer, int64_t length, const std::string& text) {
  if (!buffer || length < 1) return;
  // Never end on half of a UTF-8 character.
  const size_t n = vb::Utf8CutLength(text, static_cast<size_t>(length - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

}  // namespace

extern "C" {

int32_t GetLastErrorMsg(int32_t c, int32_t q, int32_t code, char** bufferRef, int16_t length) {
  return Guard([&]() -> int32_t {
    char* buffer = bufferRef ? *bufferRef : nullptr;
    if (buffer && length > 0) buffer[0] = '\0';
    if (code >= 0) return 0;
    if (code < VORX_TOO_MANY_FILES) return VORX_INTERNAL_ERROR;
    if (code == VORX_SQL_ERROR) {
      OdbcConnection& connection = ConnectionOf(c);
      if (q < 0) {
        CopyInto(buffer, length, connection.lastError());
      } else {
        CopyInto(buffer, length, QueryOf(c, q).lastError());
      }
      return 0;
    }
    // The caller's buffer must hold the message; it is never written past.
    CopyInto(buffer, length, ErrorMessage(code));
    return 0;
  });
}

int32_t GetOpenErrorMsg(char* buffer, int32_t length) {
  return Guard([&]() -> int32_t {
    CopyInto(buffer, length, State().openError);
    return 0;
  });
}

int32_t PassSetting(const char* name, const char* value) {
  return Guard([&]() -> int32_t {
    if (name && vb::SameName(name, "RootDir")) State().rootDir = value ? value : "";
    return 0;
  });
}

int32_t DebugPrint(const char*) { return 1; }

int32_t Mimiz(char* buffer, int32_t length, const char* key) {
  if (!buffer || !key || length <= 0) return length;
  for (int32_t i = 0; i < length; ++i) {
    for (const char* k = key; *k; ++k) {
      buffer[i] = static_cast<char>(static_cast<unsigned char>(buffer[i]) ^
                                    static_cast<unsigned char>(static_cast<unsigned char>(*k) - 64));
    }
  }
  return length;
}

intptr_t PointerToLong(const void* pointer) { return reinterpret_cast<intptr_t>(pointer); }

}  // extern "C"
