#pragma once
// Alias windows on a fresh program folder: the fixture servers' aliases
// registered with the real library, statements run on an alias's own
// connection to make and drop test tables, and tree helpers.

#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeWidget>

#include <filesystem>

#include "ado/connection.h"
#include "ado/recordset.h"
#include "appdb/database.h"
#include "fdk/foundation/db_alias.h"
#include "ferrydesk/foundation/data_grid.h"
#include "ferrydesk/foundation/program.h"
#include "ferrydesk/querywindow/form_sub_main.h"
#include "ferrydesk/testsupport/program_fixture.h"

namespace ferrydesk::testing {

using Texts = std::vector<std::string>;

// The grid's column values, top to bottom (a clone reads them).
inline Texts Column(DataGrid* grid, const std::string& field) {
  Texts values;
  auto recordset = grid->DataSource();
  if (!recordset) return values;
  auto view = recordset->Clone();
  for (view->MoveFirst(); !view->Eof(); view->MoveNext()) values.push_back(vb::CStr(view->Fields(field).Value()));
  return values;
}

class AliasWindowTest : public ProgramFixture {
 protected:
  void TearDown() override {
    for (auto it = cleanup_.rbegin(); it != cleanup_.rend(); ++it) {
      try {
        Alias(it->first)->GetConnection()->Execute(it->second);
      } catch (const std::exception&) {}
    }
    windows_.clear();
    ProgramFixture::TearDown();
  }

  // Registers a fixture server's alias under its data source name; false
  // (and a skip, or a failure under CI) when the fixture is missing.
  bool AddServerAlias(const char* dsnVariable) {
    auto dsn = fdtest::Env(dsnVariable);
    if (!dsn) {
      if (fdtest::InCi()) ADD_FAILURE() << dsnVariable << " is not set";
      return false;
    }
    const bool sqlite = std::string(dsnVariable) == "FD_TEST_SQLITE_DSN";
    // The SQLite data source's file is made on first use.
    if (auto file = fdtest::Env("FD_TEST_SQLITE_DB"); sqlite && file && !std::filesystem::exists(*file))
      appdb::Database::Open(*file, {.create = true});
    TheProgram().Man().AddDbAlias(*dsn, "", *dsn, sqlite ? "" : fdtest::Env("FD_TEST_DB_USER").value_or(""),
                                  sqlite ? "" : fdtest::Env("FD_TEST_DB_PASSWORD").value_or(""));
    return true;
  }

  std::shared_ptr<fdk::IDbAlias> Alias(const std::string& name) { return TheProgram().Man().GetDbAlias(name); }

  // Runs the statements on the alias's own connection; `undo` runs at the
  // end of the test, last first, whatever happened.
  void OnAlias(const std::string& alias, const std::vector<std::string>& statements,
               const std::vector<std::string>& undo = {}) {
    for (const std::string& sql : undo) cleanup_.emplace_back(alias, sql);
    for (const std::string& sql : undo) {
      try {
        Alias(alias)->GetConnection()->Execute(sql);
      } catch (const std::exception&) {}
    }
    for (const std::string& sql : statements) Alias(alias)->GetConnection()->Execute(sql);
  }

  FormSubMain& Open(const std::string& alias) {
    auto window = std::make_unique<FormSubMain>();
    window->Initialize(Alias(alias));
    window->show();
    QApplication::processEvents();
    windows_.push_back(std::move(window));
    return *windows_.back();
  }

  static std::vector<std::string> Children(QTreeWidgetItem* node) {
    std::vector<std::string> texts;
    for (int i = 0; node && i < node->childCount(); ++i) texts.push_back(node->child(i)->text(0).toStdString());
    return texts;
  }

  static QTreeWidgetItem* Child(QTreeWidgetItem* node, const std::string& text) {
    for (int i = 0; node && i < node->childCount(); ++i)
      if (node->child(i)->text(0).toStdString() == text) return node->child(i);
    return nullptr;
  }

  // The node at the end of the path of texts from the root, expanding each
  // node on the way and the node itself, as a person would.
  static QTreeWidgetItem* Walk(FormSubMain& window, const std::vector<std::string>& path) {
    QTreeWidgetItem* node = nullptr;
    for (const std::string& text : path) {
      if (!node) {
        for (int i = 0; i < window.DBOTree->topLevelItemCount(); ++i)
          if (window.DBOTree->topLevelItem(i)->text(0).toStdString() == text) node = window.DBOTree->topLevelItem(i);
      } else {
        node->setExpanded(true);
        node = Child(node, text);
      }
      if (!node) return nullptr;
    }
    node->setExpanded(true);
    return node;
  }

  // A real click or double click on the node.
  static void Click(FormSubMain& window, QTreeWidgetItem* node, bool twice) {
    window.DBOTree->scrollToItem(node);
    // On the text's start: a long root text makes the column wider than
    // the pane.
    const QRect rect = window.DBOTree->visualItemRect(node);
    const QPoint at(rect.left() + 4, rect.center().y());
    QWidget* viewport = window.DBOTree->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
    if (twice) QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
  }

 private:
  std::vector<std::pair<std::string, std::string>> cleanup_;
  std::vector<std::unique_ptr<FormSubMain>> windows_;
};

}  // namespace ferrydesk::testing
