#pragma once
// A statement's result shown in a data grid of a plain window, as the alias
// window's data view holds it.

#include <string>

#include <gtest/gtest.h>
#include <QWidget>

#include "fdk/ferry.h"
#include "ferrydesk/foundation/data_grid.h"
#include "ferrydesk/foundation/program.h"
#include "ferrydesk/foundation/rendering.h"

namespace ferrydesk::testing {

struct ResultGrid {
  // Reads the statement through the library and shows its result.
  void Show(const std::string& statement) {
    result = TheProgram().Man().SQLRead(statement);
    ASSERT_TRUE(result) << statement;
    window.resize(500, 300);
    grid = new DataGrid(&window);
    grid->resize(480, 280);
    BindGridToRecordset(grid, result);
    window.show();
  }

  QWidget window;
  DataGrid* grid = nullptr;
  fdk::RecordsetPtr result;
};

}  // namespace ferrydesk::testing
