/*
 * Checks that catalogue failures reach the caller as ECatalogueError with a kind and message that
 * fit the situation. The cases are a database that cannot be opened, a statement the database
 * refuses, a request with the wrong values or fields, a malformed classification table and a
 * catalogue that cannot be created. The first test runs a table of closures that are each expected
 * to throw. The second test follows the cause chain of a creation failure down to the file error
 * and its errno.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>

#include "base/FileIO.h"
#include "catalogue/CatalogueDb.h"
#include "catalogue/CatalogueSchema.h"
#include "support/Catalogue.h"

namespace vantrel {
namespace {

TEST(CatalogueErrors, KindsAndTexts) {
  // db is a real catalogue built in the temporary folder; missing names a file that is never made,
  // so its first query fails while opening.
  test::TTempDir dir;
  TCatalogueDb db(test::MakeCatalogue(dir));
  TCatalogueDb missing(dir.File("none.dll"));
  struct TCase {
    const char* name;
    std::function<void()> action;
    TCatalogueErrorKind kind;
    std::string message;
  };
  const TCase cases[] = {
      {"missing database", [&] { missing.Query("select 1"); }, TCatalogueErrorKind::Open,
       "unable to open database file: " + dir.File("none.dll")},
      {"statement the database refuses", [&] { db.Execute("insert into nowhere values(1)"); },
       TCatalogueErrorKind::Statement, "no such table: nowhere"},
      {"too few values", [&] { db.Query("select * from ssflbm where SPBM = ?"); },
       TCatalogueErrorKind::Request, "Statement expects 1 values, got 0"},
      {"column the result lacks", [&] { db.Query("select SPBM from ssflbm").Text(0, "BM"); },
       TCatalogueErrorKind::Request, "Field BM not found"},
      {"table file without its header", [] { ParseClassificationCsv("BM,MC\n1,a\n"); },
       TCatalogueErrorKind::Schema, "the first line must be the header SPBM,SPMC"},
      {"table file with an open quote", [] { ParseClassificationCsv("SPBM,SPMC\n1,\"a\n"); },
       TCatalogueErrorKind::Schema, "unterminated quote in line 2"},
      {"catalogue in a missing folder", [&] { CreateCatalogueFile(dir.File("no/data.dll"), {}); },
       TCatalogueErrorKind::Create, "cannot create " + dir.File("no/data.dll")},
  };
  // SCOPED_TRACE labels each failure with the case name; an action that returns normally is
  // reported as a failure, and any other exception type is not caught here.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.action();
      ADD_FAILURE() << "no error";
    } catch (const ECatalogueError& e) {
      EXPECT_EQ(e.Kind(), c.kind);
      EXPECT_EQ(e.what(), c.message);
    }
  }
}

TEST(CatalogueErrors, AFileThatCannotBeCreatedWrapsTheSystemReason) {
  test::TTempDir dir;
  // The folder "no" does not exist under the temporary folder, so creation fails with ENOENT
  // rather than a permission error.
  const std::string path = dir.File("no/data.dll");
  try {
    CreateCatalogueFile(path, {});
    FAIL() << "no error";
  } catch (const ECatalogueError& e) {
    // FindCause searches the causes wrapped inside the catalogue error for an EInOutError; an
    // empty optional would mean the system reason was lost.
    const std::optional<EInOutError> file = FindCause<EInOutError>(e);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Kind(), TInOutErrorKind::Create);
    EXPECT_EQ(file->SystemError(), ENOENT);
    EXPECT_EQ(std::string(file->what()),
              "Cannot create file \"" + path + "\". No such file or directory");
  }
}

}  // namespace
}  // namespace vantrel
