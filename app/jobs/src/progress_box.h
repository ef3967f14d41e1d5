#pragma once
// A dialog's result box as the library's progress box: the library appends
// its lines at the end of the box's text.

#include <memory>
#include <string_view>

#include <QPointer>

#include "fdk/foundation/text_scan.h"
#include "vb/variant.h"

class QPlainTextEdit;

namespace ferrydesk {

class TextBoxProgress : public vb::Object, public fdk::ProgressTextBox {
 public:
  explicit TextBoxProgress(QPlainTextEdit* box) : box_(box) {}
  bool IsEmpty() const override;
  void InsertAtEnd(std::string_view text) override;

 private:
  QPointer<QPlainTextEdit> box_;
};

// A progress box over the text box, for AttachProgressTextbox.
std::shared_ptr<TextBoxProgress> ProgressBoxOf(QPlainTextEdit* box);

}  // namespace ferrydesk
