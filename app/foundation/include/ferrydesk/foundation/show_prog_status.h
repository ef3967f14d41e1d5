#pragma once
// The progress panel of engine transfers: a bar with its percentage, the
// records-processed line and the task line, over five controls the calling
// window supplies. The engine reports through OnVorxProgress, on the
// caller's thread inside the transfer; each report repaints at once.

#include <cstdint>
#include <string>

#include <QPointer>

class QGroupBox;
class QLabel;
class QPushButton;

namespace ferrydesk {

class PictureBox;

class ProgressWindow {
 public:
  ProgressWindow() = default;
  ProgressWindow(const ProgressWindow&) = delete;
  ProgressWindow& operator=(const ProgressWindow&) = delete;
  // A window that ends while current stops being current.
  ~ProgressWindow();

  QPointer<PictureBox> StatusPicture;
  QPointer<QLabel> ActionLabel;
  QPointer<QPushButton> BaseButton;
  QPointer<QGroupBox> BaseFrame;
  QPointer<QLabel> TaskLabel;

  // Keeps the controls and lays the button around the frame, 100 twips out
  // on every side, as the panel's border.
  void Init(QPushButton* button, QGroupBox* frame, PictureBox* picture, QLabel* actionLabel, QLabel* taskLabel);
};

namespace ShowProgStatus {

// Makes the window current and registers OnVorxProgress once; the panel
// shows at the engine's first start report.
void StartProgress(ProgressWindow& window);
// Hides a shown panel, drops the window and unregisters the callback.
void StopProgress();
void SetProgressTaskName(const std::string& text);
void SetProgressAction(const std::string& text);
// The engine's progress callback: kind 1 start (count = rows), 2 rows done,
// 3 end. Nothing without a current window or for a negative count.
void OnVorxProgress(int32_t count, int32_t kind);
// Draws the bar at the fraction (0 to 1) with its percentage.
void DrawProgressBar(PictureBox& picture, float fraction);

}  // namespace ShowProgStatus

}  // namespace ferrydesk
