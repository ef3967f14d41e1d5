#pragma once
// The library's plain-text result reporter: a table with "|" between the
// columns, a centred header, a rule of "-" and left-aligned cells.

#include <memory>
#include <string>

#include "ado/recordset.h"

namespace fdk {

// The reporter interface. Its own bodies do nothing: getters give the empty
// text, setters ignore the value, PrintResult gives the empty text.
class IReporter {
 public:
  virtual ~IReporter() = default;
  virtual std::string MsgFor0Row() const { return {}; }
  virtual void SetMsgFor0Row(const std::string&) {}
  virtual std::string MsgForNRow() const { return {}; }
  virtual void SetMsgForNRow(const std::string&) {}
  // Reads the result to its end.
  virtual std::string PrintResult(ado::Recordset&) { return {}; }
  virtual std::string Title() const { return {}; }
  virtual void SetTitle(const std::string&) {}
};

class DbReporter : public IReporter {
 public:
  std::string MsgFor0Row() const override { return msgFor0Row_; }
  void SetMsgFor0Row(const std::string& text) override { msgFor0Row_ = text; }
  std::string MsgForNRow() const override { return msgForNRow_; }
  void SetMsgForNRow(const std::string& text) override { msgForNRow_ = text; }
  std::string PrintResult(ado::Recordset& result) override;
  std::string Title() const override { return title_; }
  void SetTitle(const std::string& text) override { title_ = text; }

 private:
  std::string title_;
  std::string msgFor0Row_;
  std::string msgForNRow_;
};

std::shared_ptr<IReporter> CreateDbReporter();

}  // namespace fdk
