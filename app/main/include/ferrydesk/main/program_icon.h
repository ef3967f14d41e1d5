#pragma once
// The program's own icon, drawn from the SVG in the program's resources.

#include <QIcon>

namespace ferrydesk {

QIcon ProgramIcon();

}  // namespace ferrydesk
