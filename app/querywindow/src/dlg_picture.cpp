#include "ferrydesk/querywindow/dlg_picture.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ferrydesk/foundation/form_building.h"
#include "ferrydesk/foundation/twips.h"
#include "grid_result.h"

namespace ferrydesk {

namespace {
// The picture area as designed, in twips.
constexpr int kImageWidthTwips = 7200;
constexpr int kImageHeightTwips = 5400;
}  // namespace

DlgPicture::DlgPicture(QWidget* parent) : QDialog(parent) {
  setObjectName("DlgPicture");
  setWindowTitle("Image Field Display");
  Image1 = Make<QLabel>(this, "Image1");
  Image1->setAccessibleName("Picture");
  Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Image1->setFixedSize(TwipsToPixels(kImageWidthTwips), TwipsToPixels(kImageHeightTwips));
  Line1 = Make<QFrame>(this, "Line1");
  Line1->setFrameShape(QFrame::HLine);
  Line1->setFrameShadow(QFrame::Sunken);
  CopyCmd = Make<QPushButton>(this, "CopyCmd", "Copy To Clipboard");
  OKButton = Make<QPushButton>(this, "OKButton", "Exit");
  OKButton->setDefault(true);

  // The picture keeps its place whatever size ShowPictureBytes gives it.
  auto* area = new QWidget(this);
  area->setFixedSize(Image1->size());
  Image1->setParent(area);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(area, 0, Qt::AlignHCenter);
  layout->addWidget(Line1);
  AddDialogButtons(layout, CopyCmd, OKButton);

  connect(CopyCmd, &QPushButton::clicked, this, &DlgPicture::CopyCmd_Click);
  connect(OKButton, &QPushButton::clicked, this, &DlgPicture::OKButton_Click);
  RegisterLoadedForm(this, "DlgPicture");
  ImageHeight = static_cast<int32_t>(PixelsToTwips(Image1->height()));
  ImageWidth = static_cast<int32_t>(PixelsToTwips(Image1->width()));
  Image1->setMinimumSize(0, 0);
  Image1->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

void DlgPicture::CopyCmd_Click() {
  QClipboard* clipboard = QApplication::clipboard();
  clipboard->clear();
  const QPixmap picture = Image1->pixmap();
  if (!picture.isNull()) clipboard->setPixmap(picture);
}

void DlgPicture::OKButton_Click() { hide(); }

}  // namespace ferrydesk
