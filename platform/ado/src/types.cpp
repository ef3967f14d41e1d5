/*
 * Names the ADO data types and sorts them into groups by plain comparison, with no state. The
 * text, binary, date and number groups do not overlap, and some types, such as adBoolean and
 * adGUID, belong to none of them. The long and fixed groups cut across the others but share no
 * type with each other.
 */
#include "ado/types.h"

namespace ado {

// The result is the constant's own spelling.
std::string DataTypeName(int32_t type) {
  switch (type) {
    case adEmpty: return "adEmpty";
    case adSmallInt: return "adSmallInt";
    case adInteger: return "adInteger";
    case adSingle: return "adSingle";
    case adDouble: return "adDouble";
    case adCurrency: return "adCurrency";
    case adDate: return "adDate";
    case adBSTR: return "adBSTR";
    case adError: return "adError";
    case adBoolean: return "adBoolean";
    case adVariant: return "adVariant";
    case adDecimal: return "adDecimal";
    case adTinyInt: return "adTinyInt";
    case adUnsignedTinyInt: return "adUnsignedTinyInt";
    case adUnsignedSmallInt: return "adUnsignedSmallInt";
    case adUnsignedInt: return "adUnsignedInt";
    case adBigInt: return "adBigInt";
    case adUnsignedBigInt: return "adUnsignedBigInt";
    case adGUID: return "adGUID";
    case adBinary: return "adBinary";
    case adChar: return "adChar";
    case adWChar: return "adWChar";
    case adNumeric: return "adNumeric";
    case adDBDate: return "adDBDate";
    case adDBTime: return "adDBTime";
    case adDBTimeStamp: return "adDBTimeStamp";
    case adVarChar: return "adVarChar";
    case adLongVarChar: return "adLongVarChar";
    case adVarWChar: return "adVarWChar";
    case adLongVarWChar: return "adLongVarWChar";
    case adVarBinary: return "adVarBinary";
    case adLongVarBinary: return "adLongVarBinary";
    // An unlisted number gives an empty string and no error, so a caller can tell it from a known
    // type.
    default: return {};
  }
}

// adBSTR counts as text, yet it is neither long nor fixed below.
bool IsTextType(int32_t t) {
  return t == adChar || t == adWChar || t == adVarChar || t == adLongVarChar || t == adVarWChar ||
         t == adLongVarWChar || t == adBSTR;
}
bool IsBinaryType(int32_t t) { return t == adBinary || t == adVarBinary || t == adLongVarBinary; }
// Each long type is also a text or a binary type, so a caller that treats long data differently
// must test this first.
bool IsLongType(int32_t t) { return t == adLongVarChar || t == adLongVarWChar || t == adLongVarBinary; }
bool IsDateType(int32_t t) { return t == adDate || t == adDBDate || t == adDBTime || t == adDBTimeStamp; }
// Booleans and dates are not numbers here, while currency, decimal and numeric are.
bool IsNumberType(int32_t t) {
  switch (t) {
    case adSmallInt:
    case adInteger:
    case adSingle:
    case adDouble:
    case adCurrency:
    case adDecimal:
    case adTinyInt:
    case adUnsignedTinyInt:
    case adUnsignedSmallInt:
    case adUnsignedInt:
    case adBigInt:
    case adUnsignedBigInt:
    case adNumeric: return true;
    default: return false;
  }
}
// adChar, adWChar and adBinary are fixed because their declared size is their length. The variable
// and long forms fall to the default, as do adBSTR, adVariant, adError and adEmpty.
bool IsFixedType(int32_t t) {
  switch (t) {
    case adSmallInt:
    case adInteger:
    case adSingle:
    case adDouble:
    case adCurrency:
    case adDate:
    case adBoolean:
    case adDecimal:
    case adTinyInt:
    case adUnsignedTinyInt:
    case adUnsignedSmallInt:
    case adUnsignedInt:
    case adBigInt:
    case adUnsignedBigInt:
    case adGUID:
    case adBinary:
    case adChar:
    case adWChar:
    case adNumeric:
    case adDBDate:
    case adDBTime:
    case adDBTimeStamp: return true;
    default: return false;
  }
}

}  // namespace ado
