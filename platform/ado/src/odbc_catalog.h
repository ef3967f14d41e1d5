#pragma once
// The schema rowsets of the ODBC provider: the catalog calls of one
// connection, answered in ADO's columns and restrictions.

#include <sql.h>
#include <sqlext.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ado/provider.h"
#include "drivermap/drivermap.h"
#include "odbc/handle.h"
#include "vb/variant.h"

namespace ado::odbcprovider {

// Rows of a catalog call as optional texts, column by column.
using CatalogRow = std::vector<std::optional<std::string>>;

class OdbcCatalog {
 public:
  // The connection stays its owner's; the catalog only asks it.
  OdbcCatalog(const odbc::DbcHandle& dbc, const drivermap::DriverTraits& traits) : dbc_(dbc), traits_(traits) {}

  std::unique_ptr<ProviderResult> OpenSchema(int32_t schema, const std::vector<vb::Variant>& restrictions);
  // A table's primary key columns in key order, else those of its first
  // unique index; none when the driver cannot tell.
  std::vector<std::string> KeyColumns(const std::string& table);

 private:
  std::unique_ptr<ProviderResult> Tables(const std::vector<vb::Variant>& r);
  std::unique_ptr<ProviderResult> Columns(const std::vector<vb::Variant>& r);
  std::unique_ptr<ProviderResult> Indexes(const std::vector<vb::Variant>& r);
  std::unique_ptr<ProviderResult> PrimaryKeys(const std::vector<vb::Variant>& r);
  std::unique_ptr<ProviderResult> ProviderTypes(const std::vector<vb::Variant>& r);
  std::unique_ptr<ProviderResult> Catalogs(const std::vector<vb::Variant>& r);
  std::unique_ptr<ProviderResult> Schemata(const std::vector<vb::Variant>& r);
  std::unique_ptr<ProviderResult> Procedures(const std::vector<vb::Variant>& r);
  std::unique_ptr<ProviderResult> ProcedureParameters(const std::vector<vb::Variant>& r);
  std::vector<CatalogRow> PrimaryKeyRows(std::optional<std::string> cat, std::optional<std::string> sch,
                                         std::optional<std::string> table);

  const odbc::DbcHandle& dbc_;
  const drivermap::DriverTraits& traits_;
};

}  // namespace ado::odbcprovider
