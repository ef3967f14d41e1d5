// Tables of the file databases (workbooks, dBase and Paradox folders, HTML
// pages, Jet files) through the file-kinds interface.

#include "appdb_error.h"
#include "external_modules.h"
#include "odbc_links.h"

namespace appdb {
namespace {

// A table is in one of two states: opened for reading, or created for writing when the arguments
// hold a create list. insert works only in the writing state; flush ends that state, and a later
// scan then opens a reader on the finished table.
class FileTable final : public ExternalTable {
 public:
  explicit FileTable(const std::vector<std::string>& args) {
    if (args.size() < 3) throw Fail("fd_file needs a kind, a path and a table.");
    table_ = args[2];
    db_ = filekinds::OpenFileDatabase(args[0], args[1]);
    if (IsCreate(args)) {
      columns_ = CreateColumns(args);
      writer_ = db_->create(table_, columns_);
      return;
    }
    reader_ = db_->open(table_);
    columns_ = reader_->columns();
  }

  const std::vector<Column>& columns() const override { return columns_; }

  std::unique_ptr<TableScan> scan(const Equalities&) override {
    if (!reader_) {
      if (writer_) throw Fail("The new table '" + table_ + "' cannot be read before it is written.");
      reader_ = db_->open(table_);
    }
    // Scans share the table's one reader, so each has to go back to the first row before it reads.
    reader_->rewind();
    return std::make_unique<Scan>(*reader_);
  }

  void insert(const Row& row) override {
    if (!writer_) throw Fail("Rows can be added only to a table that this statement creates: " + table_);
    writer_->append(row);
    pending_ = true;
  }

  void flush() override {
    if (writer_ && pending_) {
      writer_->finish();
      writer_.reset();
      pending_ = false;
    }
  }

 private:
  // Borrows the reader, so it must not outlive the table. Row ids are counted while reading, not
  // stored: the first row is 1.
  struct Scan final : TableScan {
    explicit Scan(filekinds::TableReader& r) : reader(r) {}
    bool next(Row& row, int64_t& rowid) override {
      if (!reader.next(row)) return false;
      rowid = ++n;
      return true;
    }
    filekinds::TableReader& reader;
    int64_t n = 0;
  };

  std::string table_;
  // Declared before the reader and the writer, so that it is destroyed after them.
  std::unique_ptr<filekinds::FileDatabase> db_;
  std::unique_ptr<filekinds::TableReader> reader_;
  std::unique_ptr<filekinds::TableWriter> writer_;
  std::vector<Column> columns_;
  bool pending_ = false;
};

}  // namespace

std::unique_ptr<ExternalTable> MakeFileTable(const std::vector<std::string>& args) {
  return std::make_unique<FileTable>(args);
}

int RegisterExternalModules(sqlite3* db) {
  // The fd_odbc tables of this connection share these links; the copy of the pointer held by the
  // factory keeps them alive after this function returns.
  auto links = std::make_shared<OdbcLinks>();
  int rc = RegisterExternalModule(db, "fd_odbc",
                                  [links](const std::vector<std::string>& args) { return MakeOdbcTable(args, links); });
  // The first failure skips the modules after it, and its code is returned.
  if (rc == SQLITE_OK) rc = RegisterExternalModule(db, "fd_text", MakeTextTable);
  if (rc == SQLITE_OK) rc = RegisterExternalModule(db, "fd_file", MakeFileTable);
  return rc;
}

}  // namespace appdb
