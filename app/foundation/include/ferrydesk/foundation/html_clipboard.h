#pragma once
// An HTML page copied to the clipboard as formatted text: the page's own
// markup as the clipboard's HTML and its rendered text as plain text. The
// renderer is a QTextDocument kept from its first use until
// CloseHtmlBrowser; nothing goes to the network.

#include <string>

namespace ferrydesk::iebrowser {

// Only names holding ".HTM" in any case; others return at once. A page
// that cannot be read shows its box.
void HtmlFileToClipboard(const std::string& fileName);
void OpenHtmlBrowser();
bool HtmlBrowserIsOpen();
void CloseHtmlBrowser();

}  // namespace ferrydesk::iebrowser
