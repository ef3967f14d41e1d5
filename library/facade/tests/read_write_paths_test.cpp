// Reads, writes and executions end to end on real aliases: statements that
// join tables of several aliases and statements that move rows between them.

#include <gtest/gtest.h>

#include "ado/command.h"
#include "fdk/facade/statement_probe.h"
#include "fdk/foundation/db_alias.h"
#include "fdk/foundation/text_scan.h"
#include "paths_fixture.h"

namespace fdk::testing {
namespace {

// A progress box as the program's text box behaves.
class RecordingBox : public vb::Object, public ProgressTextBox {
 public:
  bool IsEmpty() const override { return text.empty(); }
  // Appends the text exactly as given. A line break seen in an expected text, such as the "\r\n"
  // between two counts, therefore comes from the library and not from this box.
  void InsertAtEnd(std::string_view more) override { text += more; }
  std::string text;
};

class ReadWritePaths : public PathsFixture {
 protected:
  // The box goes in as a vb::Object inside a Variant, so the library has to find its
  // ProgressTextBox side from that object. The caller keeps the same box and reads its text
  // afterwards. Text piles up over statements, so a test clears it before checking the next one.
  std::shared_ptr<RecordingBox> AttachBox() {
    auto box = std::make_shared<RecordingBox>();
    ferry->AttachProgressTextbox(vb::Variant(std::static_pointer_cast<vb::Object>(box)));
    return box;
  }
  // Reads the file of the alias "lite" through a database handle of its own, not through the
  // library, so a test sees what really reached the file. AddLiteAlias must have run first with
  // its default name. Rows come out in the form that Lines gives, so expected values look alike
  // for files and servers.
  std::vector<std::string> LiteRows(const std::string& select) {
    auto db = appdb::Database::Open(folder() + "lite.db");
    std::vector<std::string> lines;
    for (const auto& row : db->ExecuteSqlite(select).rows) {
      std::string line;
      for (size_t i = 0; i < row.size(); ++i) {
        // The default stays when the cell holds no integer, text or double. At most one of the
        // three checks below can match, because a variant holds one alternative at a time.
        std::string cell = "NULL";
        if (auto n = std::get_if<int64_t>(&row[i])) cell = std::to_string(*n);
        if (auto t = std::get_if<std::string>(&row[i])) cell = *t;
        // Doubles go through vb::CStr, as in Lines, so a number reads the same whichever helper
        // printed it.
        if (auto d = std::get_if<double>(&row[i])) cell = vb::CStr(vb::Variant(*d));
        line += (i ? "|" : "") + cell;
      }
      lines.push_back(line);
    }
    return lines;
  }
};

TEST_F(ReadWritePaths, OneSelectJoinsAFileATextFolderADataSourceFileAndAServer) {
  FD_REQUIRE_ENV(sqliteDsn, "FD_TEST_SQLITE_DSN");
  FD_REQUIRE_ENV(sqliteDb, "FD_TEST_SQLITE_DB");
  FD_REQUIRE_ENV(pgDsn, "FD_TEST_PG_DSN");
  // Item 12 has a price and an order but gets no row in the colors table below, so the inner join
  // has to drop order 3.
  AddLiteAlias({"create table fp_items (id integer, name varchar(20))",
                "insert into fp_items values (10, 'bolt'), (11, 'nut'), (12, 'gear')"});
  // The file orders.txt is addressed as [csv].orders, without its extension. The note x:y holds a
  // colon, the sign that also ends an alias prefix such as "lite:", and the double quotes around
  // it belong to the CSV format, not to the value.
  AddTextAlias("orders.txt", "id,item,note\n1,10,plain\n2,11,\"x:y\"\n3,12,'q'\n",
               "[orders.txt]\nColNameHeader=True\nFormat=CSVDelimited\nCol1=id Long\nCol2=item Long\n"
               "Col3=note Text Width 20\n");
  // This table lives in a database file outside the scratch folder, so it needs a name of its own.
  // It is not in the list that TearDown drops, which is why the test drops it itself at the end.
  const std::string colors = Unique("colors");
  {
    // The block ends the life of this handle before the library reaches the same file through its
    // data source.
    auto db = appdb::Database::Open(sqliteDb, {.create = true});
    db->ExecuteSqlite("drop table if exists " + colors);
    db->ExecuteSqlite("create table " + colors + " (id integer, color varchar(10))");
    db->ExecuteSqlite("insert into " + colors + " values (10, 'red'), (11, 'blue')");
  }
  ferry->AddDbAlias("dsnlite", "", sqliteDsn);
  const std::string prices = Unique("prices");
  MakeServerTable(Connect(pgDsn, true), prices, "id integer, price numeric(8,2)", {"(1, 2.50)", "(2, 0.75)", "(3, 9)"});
  AddServerAlias("pg", pgDsn);

  // The alias was added as "pg" and is written [PG] here, so alias names must match whatever their
  // case. The literal 'a:b' puts a colon inside the statement, which must not be taken for the end
  // of an alias prefix.
  auto rows = ferry->SQLRead(
      "select o.id, i.name, c.color, p.price, o.note from [csv].orders o, [lite].fp_items i, [dsnlite]." + colors +
      " c, [PG]." + prices +
      " p where o.item = i.id and c.id = i.id and p.id = o.id and o.note <> 'a:b' order by o.id");
  // Order 1 leads to item 10, bolt, red, 2.50; order 2 to item 11, nut, blue, 0.75. The price 2.50
  // reads "2.5" because the value is turned into text without the column's two decimals.
  EXPECT_EQ(Lines(rows), (std::vector<std::string>{"1|bolt|red|2.5|plain", "2|nut|blue|0.75|x:y"}));
  auto db = appdb::Database::Open(sqliteDb);
  db->ExecuteSqlite("drop table " + colors);
}

TEST_F(ReadWritePaths, InsertSelectFromTheServerIntoASqliteFile) {
  FD_REQUIRE_ENV(pgDsn, "FD_TEST_PG_DSN");
  AddLiteAlias({"create table fp_dst (id integer, name varchar(20))", "insert into fp_dst values (1, 'kept')"});
  const std::string source = Unique("src");
  MakeServerTable(Connect(pgDsn, true), source, "id integer, name varchar(20)",
                  {"(2, 'two')", "(3, 'three')", "(4, 'four')"});
  AddServerAlias("pg", pgDsn);
  // Of the ids 2, 3 and 4 the condition drops 3, so two rows move and the return value is 2. The
  // row 1, already in the target, must stay.
  EXPECT_EQ(ferry->SQLWrite("insert into [lite].fp_dst (id, name) select id, name from [pg]." + source +
                            " where id <> 3 and name <> 'x:y'"),
            2);
  EXPECT_EQ(LiteRows("select id, name from fp_dst order by id"),
            (std::vector<std::string>{"1|kept", "2|two", "4|four"}));
}

TEST_F(ReadWritePaths, InsertIntoTheServerGoesByBulkTransferAndReportsItsCounts) {
  FD_REQUIRE_ENV(pgDsn, "FD_TEST_PG_DSN");
  // Row 2 has a Null name while the target's name column is "not null". That one row has to fail
  // without taking the other three with it.
  AddLiteAlias({"create table fp_src (id integer, name varchar(20))",
                "insert into fp_src values (1, 'one'), (2, NULL), (3, 'three'), (4, 'four')"});
  auto pg = Connect(pgDsn, true);
  const std::string target = Unique("dst");
  MakeServerTable(pg, target, "id integer primary key, name varchar(20) not null", {});
  AddServerAlias("pg", pgDsn);
  auto box = AttachBox();
  std::string log = folder() + "transfer.log";
  ASSERT_TRUE(ferry->OpenLogFile(log));

  // The route starts at -1, so the check below passes only if the analysis sets it. Asking for the
  // route first makes a change of routing show up here and not as a puzzling difference in the
  // messages.
  std::string mode = "W", statement = "insert into [pg]." + target + " select id, name from [lite].fp_src where id < 9",
              sourceText, targetText, name;
  int32_t route = -1;
  ferry->AnalyzeQuery(statement, mode, sourceText, targetText, name, route);
  ASSERT_EQ(route, 7) << "the bulk transfer's route";

  ferry->SQLWrite("insert into [pg]." + target + " select id, name from [lite].fp_src where id < 9");
  ferry->CloseLogFile();
  // Four source rows split into three inserted and one refused. The box is compared in full, with
  // the order of both lines; the log is just searched for them, so it may hold other text too.
  EXPECT_EQ(box->text, "3 rows inserted successfully.\r\n1 rows failed to be inserted.");
  std::string logged = fdtest::ReadFile(log);
  EXPECT_NE(logged.find("3 rows inserted successfully."), std::string::npos);
  EXPECT_NE(logged.find("1 rows failed to be inserted."), std::string::npos);
  EXPECT_EQ(Lines(pg->Execute("select id, name from " + target + " order by id")),
            (std::vector<std::string>{"1|one", "3|three", "4|four"}));

  // The source's columns are learned from a valid probe also when the
  // source has its own WHERE, GROUP BY and ORDER BY.
  box->text.clear();
  ferry->SQLWrite("insert into [pg]." + target +
                  " select id + 10, max(name) from [lite].fp_src where name is not null group by id order by id");
  // The condition leaves out the Null name, so no line about failures follows. Adding 10 gives the
  // keys 11, 13 and 14, which do not collide with the primary keys 1, 3 and 4 of the first run;
  // the count below is therefore 3 + 3 = 6.
  EXPECT_EQ(box->text, "3 rows inserted successfully.");
  EXPECT_EQ(vb::CLng(pg->Execute("select count(*) from " + target)->Fields(vb::Variant(int32_t{0})).Value()), 6);
}

TEST_F(ReadWritePaths, AnUpdateAcrossAliasesChangesExactlyTheMatchingRows) {
  FD_REQUIRE_ENV(pgDsn, "FD_TEST_PG_DSN");
  AddLiteAlias({"create table fp_stock (id integer, qty integer, note varchar(10))",
                "insert into fp_stock values (1, 10, 'a'), (2, 20, 'b'), (3, 30, 'c'), (4, 40, 'd')"});
  const std::string counts = Unique("counts");
  // Ids 2 and 4 exist on both sides. Id 5 has no stock row and must not create one, while ids 1
  // and 3 have no count and must keep their old quantity and note.
  MakeServerTable(Connect(pgDsn, true), counts, "id integer, qty integer", {"(2, 21)", "(4, 41)", "(5, 51)"});
  AddServerAlias("pg", pgDsn);
  EXPECT_EQ(ferry->SQLWrite("update [lite].fp_stock s, [pg]." + counts +
                            " c set s.qty = c.qty, s.note = 'x' where s.id = c.id"),
            2);
  EXPECT_EQ(LiteRows("select id, qty, note from fp_stock order by id"),
            (std::vector<std::string>{"1|10|a", "2|21|x", "3|30|c", "4|41|x"}));
}

TEST_F(ReadWritePaths, UpdatesAndDeletesIntoTheServerAreReportedByTheirVerb) {
  FD_REQUIRE_ENV(pgDsn, "FD_TEST_PG_DSN");
  AddLiteAlias(
      {"create table fp_fix (id integer, name varchar(20))", "insert into fp_fix values (1, 'uno'), (3, 'tres')"});
  auto pg = Connect(pgDsn, true);
  const std::string target = Unique("names");
  MakeServerTable(pg, target, "id integer primary key, name varchar(20)",
                  {"(1, 'one')", "(2, 'two')", "(3, 'three')", "(4, 'four')"});
  AddServerAlias("pg", pgDsn);
  auto box = AttachBox();
  // Ids 1 and 3 match, so two rows change. The target's four rows are not all rewritten, and the
  // message counts the changed ones alone.
  ferry->SQLWrite("update [pg]." + target + " t, [lite].fp_fix f set t.name = f.name where t.id = f.id");
  EXPECT_EQ(box->text, "2 rows updated successfully.");
  EXPECT_EQ(Lines(pg->Execute("select id, name from " + target + " order by id")),
            (std::vector<std::string>{"1|uno", "2|two", "3|tres", "4|four"}));
  box->text.clear();
  // The same two ids are now found through a correlated subquery on the other alias, which leaves
  // 2 and 4.
  ferry->SQLWrite("delete from [pg]." + target + " t where exists (select * from [lite].fp_fix f where f.id = t.id)");
  EXPECT_EQ(box->text, "2 rows deleted successfully.");
  EXPECT_EQ(Lines(pg->Execute("select id, name from " + target + " order by id")),
            (std::vector<std::string>{"2|two", "4|four"}));
}

TEST_F(ReadWritePaths, WhatARouteCannotServeRunsNothing) {
  AddLiteAlias({"create table fp_a (id integer)", "insert into fp_a values (1), (2)"});
  AddLiteAlias({"create table fp_b (id integer)", "insert into fp_b values (2)"}, "lite2");
  // A SELECT ... INTO across aliases is no read: nothing comes back and no table is made.
  EXPECT_EQ(ferry->SQLRead("select a.id into [lite].fp_new from [lite].fp_a a, [lite2].fp_b b where a.id = b.id"),
            nullptr);
  EXPECT_EQ(ferry->SQLReadTop("select a.id into [lite].fp_new from [lite].fp_a a, [lite2].fp_b b", 5), nullptr);
  // A count gives one row even when nothing is found, so "0" proves that the query ran and the
  // table is absent. It also makes sure that the table found further down comes from SQLWrite.
  EXPECT_EQ(LiteRows("select count(*) from sqlite_master where name = 'fp_new'"), (std::vector<std::string>{"0"}));
  // A plain SELECT across aliases is no write.
  EXPECT_EQ(ferry->SQLWrite("select a.id from [lite].fp_a a, [lite2].fp_b b where a.id = b.id"), 0);
  // The same statement through SQLWrite makes the table.
  EXPECT_EQ(ferry->SQLWrite("select a.id into [lite].fp_new from [lite].fp_a a, [lite2].fp_b b where a.id = b.id"), 1);
  EXPECT_EQ(LiteRows("select id from fp_new"), (std::vector<std::string>{"2"}));
}

TEST_F(ReadWritePaths, ReadOneTakesTheFirstValue) {
  AddLiteAlias({"create table fp_v (id integer, name varchar(10))", "insert into fp_v values (7, 'x'), (8, 'y')"});
  // Descending order puts id 8 first, and name is the first column, so the answer is "y": first
  // row, first column.
  EXPECT_EQ(vb::CStr(ferry->SQLReadOne("select name, id from [lite].fp_v order by id desc")), "y");
  EXPECT_EQ(vb::CLng(ferry->SQLReadOne("lite: select count(*) from fp_v")), 2);
  // An empty result fails as reading a field at the end does; no result at all is Empty.
  EXPECT_NE(ErrorNumberOf([&] { ferry->SQLReadOne("select name from [lite].fp_v where id = 0"); }), 0);
  // A SELECT ... INTO over two aliases gives the read no recordset at all, which must end as Empty
  // and not as an error, unlike the read without rows above.
  AddLiteAlias({"create table fp_w (id integer)"}, "lite2");
  EXPECT_TRUE(ferry->SQLReadOne("select v.id into [lite].fp_z from [lite].fp_v v, [lite2].fp_w w").isEmpty());
}

TEST_F(ReadWritePaths, ReadsGiveDisconnectedCopies) {
  AddLiteAlias(
      {"create table fp_r (id integer, name varchar(10))", "insert into fp_r values (1, 'a'), (2, 'b'), (3, 'c')"});
  auto empty = ferry->SQLRead("select id, name from [lite].fp_r where id > 5");
  ASSERT_TRUE(empty);
  // Bof and Eof both true is how ADO marks a recordset without rows. The object and its two fields
  // must still be there, so callers can look at the columns of an empty result.
  EXPECT_TRUE(empty->Bof() && empty->Eof());
  ASSERT_EQ(empty->Fields().Count(), 2);
  EXPECT_EQ(empty->Fields(vb::Variant(int32_t{1})).Name(), "name");
  EXPECT_EQ(empty->ActiveConnection(), nullptr);

  auto top = ferry->SQLReadTop("select id from [lite].fp_r order by id", 2);
  EXPECT_EQ(Lines(top), (std::vector<std::string>{"1", "2"}));
  // The connection is closed twice for two reasons. After this first time the next read has to
  // open it again; after the second, the rows already read must still be there.
  ferry->FindAlias("lite")->CloseConnection();
  auto again = ferry->SQLRead("lite: select name from fp_r where id = 3");
  ferry->FindAlias("lite")->CloseConnection();
  EXPECT_EQ(Lines(again), (std::vector<std::string>{"c"})) << "the copy outlives the alias's connection";
}

TEST_F(ReadWritePaths, TheServerReadsThroughTheEngine) {
  FD_REQUIRE_ENV(pgDsn, "FD_TEST_PG_DSN");
  const std::string table = Unique("engine_read");
  MakeServerTable(Connect(pgDsn, true), table, "id integer, name varchar(10)", {"(1, 'a')", "(2, 'b')", "(3, 'c')"});
  AddServerAlias("pg", pgDsn);
  EXPECT_EQ(Lines(ferry->SQLRead("pg: select id, name from " + table + " order by id")),
            (std::vector<std::string>{"1|a", "2|b", "3|c"}));
  EXPECT_EQ(Lines(ferry->SQLReadTop("select id from [pg]." + table + " order by id", 2)),
            (std::vector<std::string>{"1", "2"}));
  // A limit of -1 means no limit, so all three rows come back.
  EXPECT_EQ(Lines(ferry->SQLReadTop("select id from [pg]." + table + " order by id", -1)),
            (std::vector<std::string>{"1", "2", "3"}));
  auto results = ferry->SQLExecute("pg: update " + table + " set name = 'z' where id > 1");
  ASSERT_EQ(results->Count(), 1);
  // The result collection counts from 1. Its single item is the number of changed rows, here ids 2
  // and 3.
  EXPECT_EQ(vb::CLng(results->Item(vb::Variant(int32_t{1}))), 2);
  EXPECT_EQ(ferry->SQLWrite("pg: delete from " + table + " where id = 3"), 1);
  std::string description;
  // The unknown column must surface as the library's engine error, with the column's name still in
  // the description so that the user can find the mistake.
  EXPECT_EQ(ErrorNumberOf([&] { ferry->SQLRead("pg: select nothing from " + table); }, &description),
            LibErrorNumber(liberr::kEngine));
  EXPECT_NE(description.find("nothing"), std::string::npos) << description;
}

// Results of one execution, as the window steps through them.
std::vector<std::string> Items(const CollectionPtr& results) {
  std::vector<std::string> items;
  // A recordset becomes "rows" followed by one bracket for each row, so an empty one is plain
  // "rows"; other values become their text. Lines leaves each recordset at its end, so a second
  // call on the same collection would find no rows.
  for (const auto& entry : *results) {
    if (entry.value.isObject()) {
      std::string rows;
      for (const std::string& line : Lines(entry.value.objectAs<ado::Recordset>())) rows += "[" + line + "]";
      items.push_back("rows" + rows);
    } else {
      items.push_back(vb::CStr(entry.value));
    }
  }
  return items;
}

TEST_F(ReadWritePaths, ExecuteGivesEveryResultAndRaisesAFailingOne) {
  FD_REQUIRE_ENV(pgDsn, "FD_TEST_PG_DSN");
  const std::string table = Unique("multi");
  MakeServerTable(Connect(pgDsn, true), table, "id integer, name varchar(10)", {"(1, 'a')", "(2, 'b')"});
  // An alias on its own ADO connection whose provider gives several results.
  ferry->AddDbAlias("multi", folder() + "multi.db");
  // The alias was added with a file path, but the table exists on the server alone. The results
  // below can therefore come only from the connection set here.
  ferry->FindAlias("multi")->SetConnection(Connect(pgDsn, true));
  // One text holds two statements, and both results come back in order: the update's count, then
  // the rows.
  EXPECT_EQ(Items(ferry->SQLExecute("multi: update " + table + " set name = 'c' where id = 2; select id, name from " +
                                    table + " order by id")),
            (std::vector<std::string>{"1", "rows[1|a][2|c]"}));
  // The first statement succeeds and the second fails, so the error has to be raised although a
  // good result came before it.
  EXPECT_NE(ErrorNumberOf([&] { ferry->SQLExecute("multi: select 1 as a; select * from fp_no_such_table"); }), 0)
      << "a failing statement is never reported as success";

  // A provider with one result per text gives that result alone.
  AddLiteAlias({"create table fp_e (id integer)", "insert into fp_e values (5)"});
  EXPECT_EQ(Items(ferry->SQLExecute("lite: select id from fp_e")), (std::vector<std::string>{"rows[5]"}));
  EXPECT_EQ(Items(ferry->SQLExecute("lite: update fp_e set id = 6")), (std::vector<std::string>{"1"}));
}

TEST_F(ReadWritePaths, ExecuteOnTheApplicationDatabaseRoutes) {
  AddTextAlias("t.txt", "id,name\n1,a\n2,b\n",
               "[t.txt]\nColNameHeader=True\nFormat=CSVDelimited\nCol1=id Long\nCol2=name Text Width 10\n");
  AddLiteAlias({"create table fp_x (id integer, label varchar(10))", "insert into fp_x values (1, 'one')"});
  EXPECT_EQ(Items(ferry->SQLExecute("select name from [csv].t where id = 2")), (std::vector<std::string>{"rows[b]"}));
  EXPECT_EQ(Items(ferry->SQLExecute("select t.name, x.label from [csv].t t, [lite].fp_x x where t.id = x.id")),
            (std::vector<std::string>{"rows[a|one]"}));
  // Without an alias prefix the same call also takes a write and gives its row count as the single
  // item.
  EXPECT_EQ(Items(ferry->SQLExecute("insert into [lite].fp_x (id, label) select id, name from [csv].t where id = 2")),
            (std::vector<std::string>{"1"}));
  EXPECT_EQ(LiteRows("select id, label from fp_x order by id"), (std::vector<std::string>{"1|one", "2|b"}));
}

TEST_F(ReadWritePaths, WritesIntoATextFolderRunInTheApplicationDatabase) {
  AddTextAlias("log.txt", "id,name\n1,a\n",
               "[log.txt]\nColNameHeader=True\nFormat=CSVDelimited\nCol1=id Long\nCol2=name Text Width 10\n");
  AddLiteAlias(
      {"create table fp_more (id integer, name varchar(10))", "insert into fp_more values (2, 'b'), (3, 'c')"});
  // This statement is analysed but not run; the write below adds id 3 alone. A text folder as
  // target gives route 5, where the server target in the bulk transfer test gives 7.
  std::string mode = "W", statement = "insert into [csv].log (id, name) select id, name from [lite].fp_more", source,
              target, name;
  int32_t route = -1;
  ferry->AnalyzeQuery(statement, mode, source, target, name, route);
  ASSERT_EQ(route, 5);
  EXPECT_EQ(ferry->SQLWrite("insert into [csv].log (id, name) select id, name from [lite].fp_more where id = 3"), 1);
  EXPECT_EQ(Lines(ferry->SQLRead("select id, name from [csv].log order by id")),
            (std::vector<std::string>{"1|a", "3|c"}));
  // After the insert the log holds ids 1 and 3 and fp_more holds 2 and 3, so the join gives one
  // row. Its name is "c", and the write has to make [csv].copy itself, as the test prepares no
  // such file.
  EXPECT_EQ(ferry->SQLWrite("select l.id, m.name into [csv].copy from [csv].log l, [lite].fp_more m where l.id = m.id"),
            1);
  EXPECT_EQ(Lines(ferry->SQLRead("select id, name from [csv].copy")), (std::vector<std::string>{"3|c"}));
}

}  // namespace
}  // namespace fdk::testing
