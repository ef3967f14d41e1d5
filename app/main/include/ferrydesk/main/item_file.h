#pragma once
// The item file of the logon dialog ("FdkLg.bin") and the repository's
// users. The logon-info file is only scrambled, so it never holds the
// password; USER.USER_CODE holds a salted password hash, never the password.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fdk/foundation/scrambler.h"

namespace ado {
class Connection;
}

namespace ferrydesk {

inline constexpr char kLogonInfoFile[] = "FdkLg.bin";

// The logon key pair (7 digits, 13 letters) that scrambles the logon-info
// file; every installation reading the same files uses the same pair.
const fdk::ScramblerKeys& LogonKeys();
void SetLogonKeys(fdk::ScramblerKeys keys);

// Joins the items with the separator, scrambles and writes them (a
// temporary file renamed over the old one, mode 0600). The write's error
// text, "" when written; on failure the old file is as it was.
std::string SaveItemList(const std::string& path, const std::string& separator, const std::string& digitKey,
                         const std::string& letterKey, const std::vector<std::string>& items);
// Reads, unscrambles and splits the file into the items (each emptied first;
// missing ones stay empty, text behind the last item is ignored). A missing
// file gives empty items. The read's error text, "" when read; on failure
// the items are left as they were.
std::string LoadItemList(const std::string& path, const std::string& separator, const std::string& digitKey,
                         const std::string& letterKey, std::vector<std::string>& items);

// The number of characters of a UTF-8 text.
int32_t CharCount(const std::string& text);

// Inserts a USER row with the password's hash; true when a row was added,
// else false with the reason in errText.
bool AddRepositoryUser(const std::string& userName, const std::string& password,
                       const std::shared_ptr<ado::Connection>& connection, std::string& errText);
// The USER_ID of the first row of that name whose hash the password
// verifies; else 0 with "NoUser", "BadPassword" or the error's description.
int32_t CheckRepositoryUser(const std::string& userName, const std::string& password,
                            const std::shared_ptr<ado::Connection>& connection, std::string& message);

// The current user id ("" while nobody is identified).
std::string GetUserID();
// Identifies UserName/UserCode against the repository when no user is
// identified yet; a failure leaves userID as it was. Answers the check's
// message ("NoUser", "BadPassword", an error's description; "NoUser" for
// an empty name or password), "" once a user is identified.
std::string SetUserID();

inline constexpr const char* kNotLoggedOn = "Unknown user or wrong password; you are not logged on.";
// What a logon under a typed name tells the user for SetUserID's message:
// kNotLoggedOn for "NoUser" and "BadPassword", else nothing (an untyped
// name logs nobody on by choice; a repository failure has its own box).
std::string LogonFailureText(const std::string& userName, const std::string& message);
// CheckRepositoryUser's message for the pair ("" when they match).
void CheckUser(const std::string& userName, const std::string& password, std::string& message);

}  // namespace ferrydesk
