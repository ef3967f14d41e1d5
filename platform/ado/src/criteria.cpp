/*
 * Turns condition texts and sort texts into small structures and applies them to rows.
 * ParseCriteria runs a Lexer and a recursive-descent Parser over a condition and gives a Criteria
 * tree whose field names are already resolved to indexes; Matches walks that tree for one row.
 * ParseSort makes sort keys, and SortRows copies each key's values into a SortColumn before it
 * reorders the row numbers, leaving the stored rows where they are. Faults in a text raise ADO
 * errors during parsing, while values that cannot be compared make a condition false or a sort key
 * a tie.
 */
#include "criteria.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "ado/types.h"
#include "record_store.h"
#include "vb/error.h"
#include "vb/text.h"

namespace ado {

// Numbers without a text of their own here, adErrProviderFailed and kProviderError among them, get
// the general one.
std::string AdoErrorText(int32_t number) {
  switch (number) {
    case adErrInvalidArgument:
      return "Arguments are of the wrong type, are out of acceptable range, or are in conflict with one another.";
    case adErrNoCurrentRecord:
      return "Either BOF or EOF is True, or the current record has been deleted. Requested operation requires a "
             "current record.";
    case adErrIllegalOperation: return "Operation is not allowed in this context.";
    case adErrFeatureNotAvailable:
      return "Current Recordset does not support updating. This may be a limitation of the provider, or of the "
             "selected locktype.";
    case adErrItemNotFound:
      return "Item cannot be found in the collection corresponding to the requested name or ordinal.";
    case adErrObjectInCollection: return "Object is already in collection. Cannot append.";
    case adErrDataConversion: return "Application uses a value of the wrong type for the current operation.";
    case adErrObjectClosed: return "Operation is not allowed when the object is closed.";
    case adErrObjectOpen: return "Operation is not allowed when the object is open.";
    case adErrProviderNotFound: return "Provider cannot be found. It may not be properly installed.";
    case adErrInvalidConnection:
      return "The connection cannot be used to perform this operation. It is either closed or invalid in this "
             "context.";
    default: return "Provider error.";
  }
}

void RaiseAdo(int32_t number, const std::string& source) { throw fdk::Error(number, source, AdoErrorText(number)); }

namespace {

[[noreturn]] void Bad() { RaiseAdo(adErrInvalidArgument); }

// A name shared by several fields gives the first of them. An unknown name raises
// adErrItemNotFound, unlike a syntax fault, which goes through Bad as adErrInvalidArgument.
size_t FieldIndex(const std::string& name, const std::vector<FieldInfo>& fields) {
  for (size_t i = 0; i < fields.size(); ++i)
    if (vb::SameName(fields[i].name, name)) return i;
  RaiseAdo(adErrItemNotFound);
}

// The bracketed flag sets a name in brackets apart from a keyword, so that [Or] is not taken for
// the operator.
struct Token {
  enum Type { End, Name, String, Number, Date, Op, LParen, RParen } type = End;
  std::string text;
  bool bracketed = false;
};

// Keeps a reference to the text, which must outlive the lexer. After the last token, Next goes on
// giving End.
class Lexer {
 public:
  explicit Lexer(const std::string& s) : s_(s) {}

  Token Next() {
    while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_]))) ++i_;
    Token t;
    if (i_ >= s_.size()) return t;
    char c = s_[i_];
    if (c == '(') {
      ++i_;
      t.type = Token::LParen;
    } else if (c == ')') {
      ++i_;
      t.type = Token::RParen;
    } else if (c == '\'' || c == '"') {
      char q = c;
      ++i_;
      t.type = Token::String;
      // A doubled quote stands for one: 'it''s' gives it's. The other quote character needs no
      // doubling, and a text without its closing quote is refused.
      for (;;) {
        if (i_ >= s_.size()) Bad();
        if (s_[i_] == q) {
          if (i_ + 1 < s_.size() && s_[i_ + 1] == q) {
            t.text += q;
            i_ += 2;
            continue;
          }
          ++i_;
          break;
        }
        t.text += s_[i_++];
      }
    } else if (c == '#') {
      ++i_;
      size_t end = s_.find('#', i_);
      if (end == std::string::npos) Bad();
      t.type = Token::Date;
      t.text = s_.substr(i_, end - i_);
      i_ = end + 1;
    } else if (c == '[') {
      size_t end = s_.find(']', i_);
      if (end == std::string::npos) Bad();
      t.type = Token::Name;
      t.bracketed = true;
      t.text = s_.substr(i_ + 1, end - i_ - 1);
      i_ = end + 1;
    } else if (c == '<' || c == '>' || c == '=') {
      t.type = Token::Op;
      t.text = c;
      ++i_;
      if (i_ < s_.size() && (s_[i_] == '=' || (c == '<' && s_[i_] == '>'))) t.text += s_[i_++];
    } else if (std::isdigit(static_cast<unsigned char>(c)) || c == '.' ||
               ((c == '-' || c == '+') && i_ + 1 < s_.size() &&
                (std::isdigit(static_cast<unsigned char>(s_[i_ + 1])) || s_[i_ + 1] == '.'))) {
      t.type = Token::Number;
      // Takes a whole run of letters and digits, so 12ab is one token, which the strtod check in
      // ParsePrimary refuses, rather than 12 followed by a name. A sign inside the run is taken
      // just after e or E: 1e-5 is one number.
      size_t start = i_++;
      while (i_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[i_])) || s_[i_] == '.' ||
                                ((s_[i_] == '-' || s_[i_] == '+') && (s_[i_ - 1] == 'e' || s_[i_ - 1] == 'E'))))
        ++i_;
      t.text = s_.substr(start, i_ - start);
    } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_' || static_cast<unsigned char>(c) >= 0x80) {
      t.type = Token::Name;
      size_t start = i_;
      // After the first character a # belongs to the name, so Item# is one name; at the start of a
      // token it opens a date.
      while (i_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[i_])) || s_[i_] == '_' || s_[i_] == '$' ||
                                s_[i_] == '#' || static_cast<unsigned char>(s_[i_]) >= 0x80))
        ++i_;
      t.text = s_.substr(start, i_ - start);
    } else {
      Bad();
    }
    return t;
  }

 private:
  const std::string& s_;
  size_t i_ = 0;
};

// Keeps one token of lookahead in cur_, and each Parse method leaves there the first token it did
// not use. AND binds tighter than OR: a=1 OR b=2 AND c=3 gives an Or of a=1 and an And of the
// other two. Parentheses lead back to ParseOr.
class Parser {
 public:
  Parser(const std::string& text, const std::vector<FieldInfo>& fields) : lex_(text), fields_(fields) { Advance(); }

  Criteria ParseAll() {
    Criteria c = ParseOr();
    // Without this check a leftover, such as the second condition in a=1 b=2, would be dropped
    // silently.
    if (cur_.type != Token::End) Bad();
    return c;
  }

 private:
  void Advance() { cur_ = lex_.Next(); }
  bool IsWord(const char* w) const { return cur_.type == Token::Name && !cur_.bracketed && vb::SameName(cur_.text, w); }

  Criteria ParseOr() {
    Criteria left = ParseAnd();
    // A lone condition is returned as it is, so an Or node has at least two children; ParseAnd
    // does the same for And.
    if (!IsWord("OR")) return left;
    Criteria node;
    node.kind = Criteria::Kind::Or;
    node.children.push_back(std::move(left));
    while (IsWord("OR")) {
      Advance();
      node.children.push_back(ParseAnd());
    }
    return node;
  }

  Criteria ParseAnd() {
    Criteria left = ParsePrimary();
    if (!IsWord("AND")) return left;
    Criteria node;
    node.kind = Criteria::Kind::And;
    node.children.push_back(std::move(left));
    while (IsWord("AND")) {
      Advance();
      node.children.push_back(ParsePrimary());
    }
    return node;
  }

  Criteria ParsePrimary() {
    if (cur_.type == Token::LParen) {
      Advance();
      Criteria c = ParseOr();
      if (cur_.type != Token::RParen) Bad();
      Advance();
      return c;
    }
    if (cur_.type != Token::Name) Bad();
    Criteria c;
    // The first word is taken as a field whatever it reads, so a field named Like needs no
    // brackets in this place.
    c.field = FieldIndex(cur_.text, fields_);
    Advance();
    if (IsWord("IS")) {
      Advance();
      bool negate = false;
      if (IsWord("NOT")) {
        negate = true;
        Advance();
      }
      if (!IsWord("NULL")) Bad();
      Advance();
      c.kind = negate ? Criteria::Kind::IsNotNull : Criteria::Kind::IsNull;
      return c;
    }
    if (IsWord("LIKE")) {
      Advance();
      if (cur_.type != Token::String) Bad();
      c.kind = Criteria::Kind::Like;
      // Lowered once here; Matches lowers the field's text for each row, and LikeMatch then
      // compares plain bytes.
      c.pattern = vb::Lower(cur_.text);
      Advance();
      return c;
    }
    if (cur_.type != Token::Op) Bad();
    // This refers to the current token, so the operator has to be decoded before Advance
    // overwrites it.
    const std::string& op = cur_.text;
    c.op = op == "="    ? Criteria::Op::Eq
           : op == "<>" ? Criteria::Op::Ne
           : op == "<"  ? Criteria::Op::Lt
           : op == "<=" ? Criteria::Op::Le
           : op == ">"  ? Criteria::Op::Gt
           : op == ">=" ? Criteria::Op::Ge
                        : (Bad(), Criteria::Op::Eq);
    Advance();
    switch (cur_.type) {
      case Token::String: c.literal = cur_.text; break;
      case Token::Number: {
        char* end = nullptr;
        double d = std::strtod(cur_.text.c_str(), &end);
        // strtod has to use up the whole token: 1.2.3 stops after 1.2 and is refused.
        if (end != cur_.text.c_str() + cur_.text.size()) Bad();
        c.literal = d;
        break;
      }
      case Token::Date: {
        auto d = vb::ParseDateText(cur_.text);
        if (!d) Bad();
        c.literal = *d;
        c.literalIsDate = true;
        break;
      }
      case Token::Name:
        // A bracketed name would be a field, and the right side of a comparison has to be a
        // literal.
        if (cur_.bracketed) Bad();
        if (vb::SameName(cur_.text, "TRUE")) c.literal = true;
        else if (vb::SameName(cur_.text, "FALSE")) c.literal = false;
        else if (vb::SameName(cur_.text, "NULL")) {
          // "= Null" finds Null fields, "<> Null" the others, as ADO does.
          if (c.op != Criteria::Op::Eq && c.op != Criteria::Op::Ne) Bad();
          c.kind = c.op == Criteria::Op::Eq ? Criteria::Kind::IsNull : Criteria::Kind::IsNotNull;
        } else {
          Bad();
        }
        break;
      default: Bad();
    }
    Advance();
    return c;
  }

  Lexer lex_;
  const std::vector<FieldInfo>& fields_;
  Token cur_;
};

// Matches from ti and pi to the ends of both texts. Both * and % stand for a run of characters, an
// empty one too; the rest must be equal byte for byte, so _ is an ordinary character. With a*c
// against abcc, the star skips b, tries the c at index 2, fails because text is left over, and
// succeeds with the c at index 3.
bool LikeMatch(const std::string& text, size_t ti, const std::string& pat, size_t pi) {
  while (pi < pat.size()) {
    char p = pat[pi];
    if (p == '*' || p == '%') {
      while (pi < pat.size() && (pat[pi] == '*' || pat[pi] == '%')) ++pi;
      if (pi == pat.size()) return true;
      for (size_t k = ti; k <= text.size(); ++k)
        if (LikeMatch(text, k, pat, pi)) return true;
      return false;
    }
    if (ti >= text.size() || text[ti] != p) return false;
    ++ti;
    ++pi;
  }
  return ti == text.size();
}

int Sign(double d) { return d < 0 ? -1 : (d > 0 ? 1 : 0); }

// The field's value compared with the literal, converted the way the field's
// kind asks. Nothing when they cannot be compared.
std::optional<int> CompareValue(const vb::Variant& v, const Criteria& c) {
  const vb::Variant& lit = c.literal;
  try {
    switch (v.type()) {
      case vb::VarType::String: {
        std::string l = lit.type() == vb::VarType::Date     ? vb::FormatIsoDateTime(*lit.get_if<vb::Date>())
                        : lit.type() == vb::VarType::Double ? vb::CStr(lit)
                                                            : vb::CStr(lit);
        // By value the text "10" is above the literal 9; compared as texts it would be below.
        if (lit.type() == vb::VarType::Double) {
          // A number literal against a text field: numerically when the text is a number.
          if (vb::IsNumericText(v.str())) return Sign(vb::CDbl(v) - vb::CDbl(lit));
        }
        int r = vb::Lower(v.str()).compare(vb::Lower(l));
        return r < 0 ? -1 : (r > 0 ? 1 : 0);
      }
      case vb::VarType::ByteArray: {
        std::string t = vb::CStr(v);
        int r = vb::Lower(t).compare(vb::Lower(vb::CStr(lit)));
        return r < 0 ? -1 : (r > 0 ? 1 : 0);
      }
      case vb::VarType::Boolean: {
        bool a = *v.get_if<bool>();
        bool b = vb::CBool(lit);
        return a == b ? 0 : (a ? 1 : -1);
      }
      case vb::VarType::Date: {
        double b = lit.type() == vb::VarType::String ? vb::CDate(lit).serial : vb::CDbl(lit);
        return Sign(v.get_if<vb::Date>()->serial - b);
      }
      case vb::VarType::Object:
      case vb::VarType::Empty: return std::nullopt;
      default: {
        // The literal '12' can stand against a number field, but 'abc' cannot and gives no result.
        if (lit.isString() && !vb::IsNumericText(lit.str())) return std::nullopt;
        return vb::Compare(v, vb::Variant(vb::CDbl(lit)));
      }
    }
  } catch (const fdk::Error&) {
    return std::nullopt;
  }
}

}  // namespace

Criteria ParseCriteria(const std::string& text, const std::vector<FieldInfo>& fields) {
  return Parser(text, fields).ParseAll();
}

// Comparisons and Like are false for a Null or Empty value, <> included; such rows are found with
// IsNull. And and Or stop at the first child that settles them.
bool Matches(const Criteria& c, const RowValue& row) {
  switch (c.kind) {
    case Criteria::Kind::And:
      for (const auto& ch : c.children)
        if (!Matches(ch, row)) return false;
      return true;
    case Criteria::Kind::Or:
      for (const auto& ch : c.children)
        if (Matches(ch, row)) return true;
      return false;
    case Criteria::Kind::IsNull: return row(c.field).isNull() || row(c.field).isEmpty();
    case Criteria::Kind::IsNotNull: return !(row(c.field).isNull() || row(c.field).isEmpty());
    case Criteria::Kind::Like: {
      const vb::Variant& v = row(c.field);
      if (v.isNull() || v.isEmpty()) return false;
      std::string t;
      try {
        t = vb::Lower(vb::CStr(v));
      } catch (const fdk::Error&) {
        return false;
      }
      return LikeMatch(t, 0, c.pattern, 0);
    }
    case Criteria::Kind::Compare: {
      const vb::Variant& v = row(c.field);
      if (v.isNull() || v.isEmpty()) return false;
      auto r = CompareValue(v, c);
      // No result fails <> as well, so such a row matches neither = nor <>.
      if (!r) return false;
      switch (c.op) {
        case Criteria::Op::Eq: return *r == 0;
        case Criteria::Op::Ne: return *r != 0;
        case Criteria::Op::Lt: return *r < 0;
        case Criteria::Op::Le: return *r <= 0;
        case Criteria::Op::Gt: return *r > 0;
        case Criteria::Op::Ge: return *r >= 0;
      }
    }
  }
  return false;
}

// The text "[Last Name] DESC, id" gives two keys, the first descending and the second ascending. A
// blank text gives none. A comma after the last item is accepted, while an empty item before a
// comma raises adErrInvalidArgument.
std::vector<SortKey> ParseSort(const std::string& text, const std::vector<FieldInfo>& fields) {
  std::vector<SortKey> keys;
  size_t i = 0;
  auto skipBlanks = [&] {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  };
  for (;;) {
    skipBlanks();
    if (i >= text.size()) break;
    std::string name;
    if (text[i] == '[') {
      size_t end = text.find(']', i);
      if (end == std::string::npos) Bad();
      name = text.substr(i + 1, end - i - 1);
      i = end + 1;
    } else {
      size_t start = i;
      while (i < text.size() && text[i] != ',' && !std::isspace(static_cast<unsigned char>(text[i]))) ++i;
      name = text.substr(start, i - start);
    }
    skipBlanks();
    bool desc = false;
    size_t start = i;
    while (i < text.size() && std::isalpha(static_cast<unsigned char>(text[i]))) ++i;
    std::string word = text.substr(start, i - start);
    if (vb::SameName(word, "DESC")) desc = true;
    else if (!word.empty() && !vb::SameName(word, "ASC")) Bad();
    skipBlanks();
    // Tested before FieldIndex, so that a missing name is reported as a bad argument and not as an
    // unknown field.
    if (name.empty()) Bad();
    keys.push_back({FieldIndex(name, fields), desc});
    if (i < text.size()) {
      if (text[i] != ',') Bad();
      ++i;
    }
  }
  return keys;
}

// Null and Empty count as equal and come before other values; SortRows turns the order round for a
// descending key, which puts them last there. Values that vb::Compare cannot order, or raises on,
// count as equal and leave the decision to the next key or the former order.
int CompareForSort(const vb::Variant& a, const vb::Variant& b) {
  bool an = a.isNull() || a.isEmpty(), bn = b.isNull() || b.isEmpty();
  if (an || bn) return an == bn ? 0 : (an ? -1 : 1);
  // False before True (VB's True is -1, which would put it first).
  if (a.type() == vb::VarType::Boolean && b.type() == vb::VarType::Boolean)
    return *a.get_if<bool>() == *b.get_if<bool>() ? 0 : (*a.get_if<bool>() ? 1 : -1);
  try {
    auto r = vb::Compare(a, b, true);
    return r ? *r : 0;
  } catch (const fdk::Error&) {
    return 0;
  }
}

namespace {

// One sort key's values by row number, in the cheapest form that orders
// them as CompareForSort does: case-folded texts in one arena, integers or
// doubles when every value is of such a kind, else the Variants.
class SortColumn {
 public:
  // Goes over the rows twice: first to see the kinds of the non-null values and pick the mode,
  // then to store each value in that form. The arrays are as long as the store and indexed by row
  // number, not by position in the list, so they stay right while the list is reordered. Entries
  // of rows not listed are never filled.
  SortColumn(const RecordStore& store, size_t field, const std::vector<uint32_t>& rows) {
    const Column& col = store.columns[field];
    size_t n = store.RowCount();
    null_.assign(n, 1);
    bool text = true, integer = true, boolean = true, real = true;
    // Each flag stays true while the values seen fit its kind. Integers mixed with Booleans, or
    // with doubles, clear all four and lead to Generic.
    auto see = [&](vb::VarType k) {
      using vb::VarType;
      text = text && k == VarType::String;
      boolean = boolean && k == VarType::Boolean;
      integer =
          integer && (k == VarType::Integer || k == VarType::Long || k == VarType::LongLong || k == VarType::Byte);
      real = real && (k == VarType::Double || k == VarType::Single || k == VarType::Date);
    };
    // The edited or loosely typed value of a row; null for a typed stored one.
    std::vector<vb::Variant> loose;
    std::vector<uint32_t> looseRow;
    for (uint32_t r : rows) {
      const RowEdit* e = store.EditOf(r);
      if (!e && col.rep() != Column::Rep::Any) {
        if (!col.IsNull(r)) see(col.kind());
        continue;
      }
      // An edited row is sorted by its edit's value, not by the one in the column.
      vb::Variant v = e ? e->values[field] : col.Get(r);
      if (!v.isNull() && !v.isEmpty()) see(v.type());
      loose.push_back(std::move(v));
      looseRow.push_back(r);
    }
    // When the rows hold nothing but nulls the flags are all still true, so the mode is Text and
    // null_ alone decides.
    mode_ = text ? Mode::Text : (integer || boolean) ? Mode::Int : real ? Mode::Real : Mode::Generic;
    if (mode_ == Mode::Generic) any_.resize(n);
    else if (mode_ == Mode::Text) ends_.assign(n, 0), begins_.assign(n, 0);
    else words_.assign(n, 0);
    // Generic keeps nulls inside the Variants and marks the row as present, since CompareForSort
    // orders nulls itself. In the other modes a null row returns early with its null_ entry still
    // 1.
    auto store1 = [&](uint32_t r, const vb::Variant* v, bool isNull, std::string_view bytes, uint64_t word) {
      if (mode_ == Mode::Generic) {
        any_[r] = v ? *v : col.Get(r);
        null_[r] = 0;
        return;
      }
      if (isNull) return;
      null_[r] = 0;
      if (mode_ == Mode::Text) {
        // Offsets are kept rather than views because the arena may move as it grows.
        begins_[r] = arena_.size();
        // Folds A to Z and leaves other bytes alone; Compare then orders the texts by byte.
        for (char c : bytes) arena_.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c);
        ends_[r] = arena_.size();
      } else {
        words_[r] = word;
      }
    };
    auto wordOf = [&](const vb::Variant& v) -> uint64_t {
      // A Boolean is stored as 1 or 0, because VB's -1 for True would sort it before False.
      if (mode_ == Mode::Int)
        return static_cast<uint64_t>(v.type() == vb::VarType::Boolean ? (*v.get_if<bool>() ? 1 : 0) : vb::CLngLng(v));
      return std::bit_cast<uint64_t>(vb::CDbl(v));
    };
    size_t li = 0;
    for (uint32_t r : rows) {
      // The loose values were gathered in the order of rows, so one index moving along with this
      // loop finds each of them.
      if (li < looseRow.size() && looseRow[li] == r) {
        const vb::Variant& v = loose[li++];
        bool isNull = v.isNull() || v.isEmpty();
        bool needWord = !isNull && (mode_ == Mode::Int || mode_ == Mode::Real);
        store1(r, &v, isNull && mode_ != Mode::Generic, v.isString() ? std::string_view(v.str()) : std::string_view(),
               needWord ? wordOf(v) : 0);
        continue;
      }
      bool isNull = col.IsNull(r);
      if (mode_ == Mode::Generic) {
        store1(r, nullptr, false, {}, 0);
        continue;
      }
      uint64_t w = 0;
      if (!isNull && mode_ != Mode::Text) {
        w = col.Word(r);
        // A Single's word holds the bits of a float, which Compare would misread as those of a
        // double, so the value is widened first: 1.5f becomes the double 1.5.
        if (mode_ == Mode::Real && col.kind() == vb::VarType::Single)
          w = std::bit_cast<uint64_t>(static_cast<double>(std::bit_cast<float>(static_cast<uint32_t>(w))));
      }
      store1(r, nullptr, isNull, isNull || mode_ != Mode::Text ? std::string_view() : col.Bytes(r), w);
    }
  }

  int Compare(uint32_t a, uint32_t b) const {
    if (mode_ == Mode::Generic) return CompareForSort(any_[a], any_[b]);
    if (null_[a] || null_[b]) return null_[a] == null_[b] ? 0 : (null_[a] ? -1 : 1);
    switch (mode_) {
      case Mode::Text: {
        std::string_view x(arena_.data() + begins_[a], ends_[a] - begins_[a]);
        std::string_view y(arena_.data() + begins_[b], ends_[b] - begins_[b]);
        int c = x.compare(y);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
      }
      case Mode::Int: {
        // Compared as signed numbers, so that -1, whose word is all ones, comes before 0.
        auto x = static_cast<int64_t>(words_[a]), y = static_cast<int64_t>(words_[b]);
        return x < y ? -1 : (x > y ? 1 : 0);
      }
      default: {
        double x = std::bit_cast<double>(words_[a]), y = std::bit_cast<double>(words_[b]);
        return x < y ? -1 : (x > y ? 1 : 0);
      }
    }
  }

 private:
  enum class Mode { Text, Int, Real, Generic };
  Mode mode_ = Mode::Generic;
  std::vector<uint8_t> null_;
  std::vector<uint64_t> words_;
  std::string arena_;
  std::vector<uint64_t> begins_, ends_;
  std::vector<vb::Variant> any_;
};

}  // namespace

void SortRows(std::vector<uint32_t>& rows, const std::vector<SortKey>& keys, const RecordStore& store) {
  std::vector<SortColumn> columns;
  columns.reserve(keys.size());
  // The values are pulled out once per key, so the comparisons below do not go back to the store.
  for (const auto& k : keys) columns.emplace_back(store, k.field, rows);
  // Rows equal on every key keep their former order. With the keys a DESC, b and the rows (1,5),
  // (2,7), (2,3), the result is (2,3), (2,7), (1,5).
  std::stable_sort(rows.begin(), rows.end(), [&](uint32_t a, uint32_t b) {
    for (size_t i = 0; i < keys.size(); ++i) {
      int c = columns[i].Compare(a, b);
      if (c != 0) return keys[i].descending ? c > 0 : c < 0;
    }
    return false;
  });
}

}  // namespace ado
