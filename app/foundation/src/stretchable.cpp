#include "ferrydesk/foundation/stretchable.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTabBar>
#include <QTabWidget>

#include "ferrydesk/foundation/control_geometry.h"
#include "ferrydesk/foundation/desktop.h"
#include "ferrydesk/foundation/text_routines.h"
#include "ferrydesk/foundation/twips.h"
#include "vb/errors.h"
#include "vb/variant.h"

namespace ferrydesk {
namespace {

constexpr int kErrControlNotFound = 730;

std::vector<QWidget*> DirectChildren(const QWidget* parent) {
  std::vector<QWidget*> controls;
  if (!parent) return controls;
  for (QObject* child : parent->children())
    if (child->isWidgetType() && !static_cast<QWidget*>(child)->isWindow())
      controls.push_back(static_cast<QWidget*>(child));
  return controls;
}

std::string NameOf(const QWidget* control) { return control->objectName().toStdString(); }

float Twips(int pixels) { return static_cast<float>(PixelsToTwips(pixels)); }

int32_t WholeField(const std::string& field) { return vb::CLng(vb::Variant(field)); }

}  // namespace

void TabsResizer::Init(QTabWidget* tab) {
  for (int page = 0; page < tab->count(); ++page) {
    for (QWidget* control : DirectChildren(tab->widget(page))) {
      const std::string name = NameOf(control);
      if (items_.Exists(name)) continue;
      const TwipsRect at = TwipsRectOf(control);
      auto item = std::make_shared<TabItemResizer>();
      item->GetPosition(at.left, at.top, at.width, at.height, name, Twips(tab->width()), Twips(tab->height()));
      items_.Add(item, name);
    }
  }
}

void TabsResizer::DoResize(QTabWidget* tab) {
  const double W = Twips(tab->width());
  const double H = Twips(tab->height());
  // A tab widget not shown yet has not placed its strip.
  const int stripPixels = tab->isVisible() ? tab->tabBar()->height() : tab->tabBar()->sizeHint().height();
  const double strip = Twips(stripPixels);
  for (int page = 0; page < tab->count(); ++page) {
    for (QWidget* control : DirectChildren(tab->widget(page))) {
      const std::string name = NameOf(control);
      if (!items_.Exists(name)) continue;
      const TabItemResizer::Placement p = items_.Item(name)->SetPosition(ControlKindOf(control), W, H, strip);
      const TwipsRect now = TwipsRectOf(control);
      MoveInTwips(control,
                  {now.left, static_cast<float>(p.top), static_cast<float>(p.width), static_cast<float>(p.height)},
                  p.withHeight);
    }
  }
}

Stretchable::Stretchable(QWidget* parent) : LayoutContainer(parent) {}

Stretchable::~Stretchable() = default;

void Stretchable::SetBorderStyle(int16_t style) {
  SetFrame(style);
  ApplyScaling();
}

void Stretchable::SetScaleFactorWidth(float factor) {
  if (layout_.SetScaleFactors(factor, layout_.ScaleFactorHeight())) ApplyScaling();
}

void Stretchable::SetScaleFactorHeight(float factor) {
  if (layout_.SetScaleFactors(layout_.ScaleFactorWidth(), factor)) ApplyScaling();
}

void Stretchable::SetScaleFactors(float widthFactor, float heightFactor) {
  if (layout_.SetScaleFactors(widthFactor, heightFactor)) ApplyScaling();
}

void Stretchable::SetMousePointer(int16_t pointer) {
  mousePointer_ = pointer;
  if (pointer == 0) unsetCursor();
  else setCursor(CursorShapeOf(pointer));
}

std::vector<QWidget*> Stretchable::Children() const { return DirectChildren(this); }

void Stretchable::RecordAll(float width, float height) {
  layout_.BeginRecording(width, height);
  for (QWidget* control : Children()) RecordGeometry(control);
}

void Stretchable::RecordGeometry(QWidget* control) {
  if (!layout_.RecordGeometry(control, NameOf(control), WidgetTag(control), TwipsRectOf(control))) return;
  if (auto* tab = qobject_cast<QTabWidget*>(control)) {
    if (!tabs_) tabs_ = std::make_unique<TabsResizer>();
    tabs_->Init(tab);
  }
}

void Stretchable::ApplyScaling() {
  for (QWidget* control : Children())
    if (!control->isHidden()) ScaleControl(control);
}

void Stretchable::ScaleControl(QWidget* control) {
  const ControlKind kind = ControlKindOf(control);
  const std::optional<TwipsRect> place =
      layout_.ScaleControl(control, NameOf(control), kind, ScaleWidth(), ScaleHeight(), TwipsRectOf(control));
  if (!place) return;
  MoveInTwips(control, *place, kind != ControlKind::ComboBox);
  if (auto* tab = qobject_cast<QTabWidget*>(control); tab && tabs_) tabs_->DoResize(tab);
}

void Stretchable::ResizeHandler() {
  if (layout_.W0() < 1) return;
  if (window()->isMinimized()) return;
  SetScaleFactors(ScaleWidth() / layout_.W0(), ScaleHeight() / layout_.H0());
  emit Resize();
}

void Stretchable::Init(const std::vector<std::string>& lines, int32_t width, int32_t height) {
  try {
    QWidget* form = FormOf(this);
    for (const std::string& line : lines) {
      std::string delimiter = ",";
      const std::vector<std::string> fields = SplitTrimmed(line, delimiter);
      if (fields.size() < 5) vb::Raise(vb::kErrSubscript);
      QWidget* control = FindControl(form, fields[0]);
      if (!control) vb::Raise(kErrControlNotFound, "Stretchable", "Control '" + fields[0] + "' not found");
      int32_t left = WholeField(fields[1]);
      // Controls on a tab page that is not showing stand 75000 to the left.
      if (left <= -60000) left += 75000;
      const TwipsRect place{static_cast<float>(left), static_cast<float>(WholeField(fields[2])),
                            static_cast<float>(WholeField(fields[3])), static_cast<float>(WholeField(fields[4]))};
      MoveInTwips(control, place, ControlKindOf(control) != ControlKind::ComboBox);
    }
  } catch (const fdk::Error& e) {
    MsgBox(e.description(), vbOKOnly, "");
    return;
  }
  if (!layout_.Initialised()) RecordAll(static_cast<float>(width), static_cast<float>(height));
}

bool Stretchable::eventFilter(QObject* watched, QEvent* event) {
  // Back from minimised: the size changes there were passed over.
  if (watched == watchedWindow_ && event->type() == QEvent::WindowStateChange && !window()->isMinimized())
    ResizeHandler();
  return QWidget::eventFilter(watched, event);
}

void Stretchable::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (QWidget* top = window(); top != this && top != watchedWindow_) {
    if (watchedWindow_) watchedWindow_->removeEventFilter(this);
    watchedWindow_ = top;
    top->installEventFilter(this);
  }
  if (!layout_.Initialised()) RecordAll(ScaleWidth(), ScaleHeight());
  ApplyScaling();
}

void Stretchable::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  ResizeHandler();
}

void Stretchable::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit Click();
  QWidget::mouseReleaseEvent(event);
}

void Stretchable::mouseDoubleClickEvent(QMouseEvent* event) {
  emit DblClick();
  QWidget::mouseDoubleClickEvent(event);
}

}  // namespace ferrydesk
