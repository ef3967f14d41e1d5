#include "progress_box.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTextCursor>

namespace ferrydesk {

bool TextBoxProgress::IsEmpty() const { return !box_ || box_->document()->isEmpty(); }

void TextBoxProgress::InsertAtEnd(std::string_view text) {
  if (!box_) return;
  QTextCursor cursor = box_->textCursor();
  cursor.movePosition(QTextCursor::End);
  box_->setTextCursor(cursor);
  QString lines = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  lines.replace("\r\n", "\n");
  box_->insertPlainText(lines);
  // A run holds the one thread; the box shows each line as it arrives.
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

std::shared_ptr<TextBoxProgress> ProgressBoxOf(QPlainTextEdit* box) { return std::make_shared<TextBoxProgress>(box); }

}  // namespace ferrydesk
