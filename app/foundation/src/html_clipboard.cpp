/*
 * Puts the contents of an HTML file on the clipboard, both as HTML and as plain text. One shared
 * document, made on first need and kept until CloseHtmlBrowser, does the conversion to text.
 */
#include "ferrydesk/foundation/html_clipboard.h"

#include <memory>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QTextDocument>

#include "ferrydesk/foundation/desktop.h"
#include "vb/text.h"

namespace ferrydesk::iebrowser {

namespace {

std::unique_ptr<QTextDocument>& Browser() {
  static std::unique_ptr<QTextDocument> browser;
  return browser;
}

}  // namespace

void OpenHtmlBrowser() {
  if (!Browser()) Browser() = std::make_unique<QTextDocument>();
}

bool HtmlBrowserIsOpen() { return Browser() != nullptr; }

void CloseHtmlBrowser() { Browser().reset(); }

void HtmlFileToClipboard(const std::string& fileName) {
  // Tested before the document is opened, so other names change nothing. The match may stand
  // anywhere in the name, which lets both .htm and .html through.
  if (vb::Upper(fileName).find(".HTM") == std::string::npos) return;
  OpenHtmlBrowser();
  QFile file(QString::fromStdString(fileName));
  if (!file.open(QIODevice::ReadOnly)) {
    MsgBox("Cannot open " + fileName + ": " + file.errorString().toStdString(), vbOKOnly);
    return;
  }
  const QString html = QString::fromUtf8(file.readAll());
  // A plain document reads at most local files the page names; it has no
  // network access.
  QTextDocument& page = *Browser();
  page.setHtml(html);
  QApplication::clipboard()->clear();
  auto data = std::make_unique<QMimeData>();
  data->setHtml(html);
  data->setText(page.toPlainText());
  // The clipboard takes ownership of the data, hence the release.
  QApplication::clipboard()->setMimeData(data.release());
}

}  // namespace ferrydesk::iebrowser
