#pragma once
// What a grid shows, as a person reads it: its model's rows under the
// result's filter and sort.

#include <string>
#include <vector>

#include "ferrydesk/foundation/data_grid.h"

namespace ferrydesk::testing {

inline std::vector<std::string> ShownColumn(DataGrid* grid, int column) {
  std::vector<std::string> values;
  RecordsetModel* model = grid->Model();
  if (!model) return values;
  for (int row = 0; row < model->rowCount(); ++row)
    values.push_back(model->data(model->index(row, column)).toString().toStdString());
  return values;
}

}  // namespace ferrydesk::testing
