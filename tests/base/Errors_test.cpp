/*
 * Checks the program's error types. An error raised inside a catch handler records the error being
 * handled as its cause, forming a chain. FindCause searches only the causes below an error, while
 * FindError checks the error itself first. The file functions throw EInOutError carrying a kind,
 * the path, the system error number and a message built from both.
 */
#include "base/Errors.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <stdexcept>
#include <string>

#include "base/FileIO.h"
#include "support/TempDir.h"

namespace vantrel {
namespace {

TEST(Errors, AnErrorRaisedInAHandlerWrapsTheErrorHandled) {
  try {
    try {
      try {
        throw std::out_of_range("bottom");
      } catch (const std::exception&) {
        // Thrown while out_of_range is being handled, so it becomes this error's cause; the same
        // happens one level up, giving a chain of three.
        throw EConvertError("middle");
      }
    } catch (const std::exception&) {
      throw EEncodingError("top");
    }
  } catch (const EEncodingError& top) {
    EXPECT_STREQ(top.what(), "top");
    ASSERT_TRUE(top.Cause());
    const std::optional<EConvertError> middle = FindCause<EConvertError>(top);
    ASSERT_TRUE(middle);
    EXPECT_STREQ(middle->what(), "middle");
    // A type that is not the program's own is found below as well; the error itself counts for
    // FindError, never for FindCause.
    const std::optional<std::out_of_range> bottom = FindError<std::out_of_range>(top);
    ASSERT_TRUE(bottom);
    EXPECT_STREQ(bottom->what(), "bottom");
    EXPECT_STREQ(FindError<EEncodingError>(top)->what(), "top");
    EXPECT_FALSE(FindCause<EEncodingError>(top));
    // No error in the chain is an invalid_argument, so the search comes back empty.
    EXPECT_FALSE(FindError<std::invalid_argument>(top));
  }
}

TEST(Errors, AnErrorRaisedByItselfWrapsNothing) {
  // Constructed outside any handler, so there is nothing to record as a cause.
  const EConvertError alone("'x' is not a valid floating point value");
  EXPECT_FALSE(alone.Cause());
  EXPECT_FALSE(FindCause<std::exception>(alone));
  // A cause can also be given explicitly as an exception_ptr.
  const EVantrelError given("outer", std::make_exception_ptr(EConvertError("inner")));
  EXPECT_STREQ(FindCause<EConvertError>(given)->what(), "inner");
}

TEST(Errors, FileErrorsNameTheirKindPathAndReason) {
  test::TTempDir dir;
  const std::string missing = dir.File("missing.xlsx");
  const std::string inMissingFolder = dir.File("none/out.xml");
  struct TCase {
    const char* name;
    std::function<void()> action;
    TInOutErrorKind kind;
    std::string path;
    // The errno value the system reported.
    int systemError;
    std::string message;
  };
  // Messages read "Cannot <verb> file \"path\". <reason>". A Rename failure uses the same "Cannot
  // create file" wording as Create, so only Kind tells the two apart.
  const TCase cases[] = {
      {"missing file", [&] { ReadFileContents(missing); }, TInOutErrorKind::Open, missing, ENOENT,
       "Cannot open file \"" + missing + "\". No such file or directory"},
      {"folder read as a file", [&] { ReadFileContents(dir.Path()); }, TInOutErrorKind::Open,
       dir.Path(), EISDIR, "Cannot open file \"" + dir.Path() + "\". Is a directory"},
      {"write into a missing folder", [&] { WriteFileAtomically(inMissingFolder, "x"); },
       TInOutErrorKind::Create, inMissingFolder, ENOENT,
       "Cannot create file \"" + inMissingFolder + "\". No such file or directory"},
      // The new file is complete but cannot take the place of a folder.
      {"write over a folder", [&] { WriteFileAtomically(dir.Path(), "x"); },
       TInOutErrorKind::Rename, dir.Path(), EISDIR,
       "Cannot create file \"" + dir.Path() + "\". Is a directory"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.action();
      // Reached only when the action threw nothing.
      ADD_FAILURE() << "no error";
    } catch (const EInOutError& e) {
      EXPECT_EQ(e.Kind(), c.kind);
      EXPECT_EQ(e.Path(), c.path);
      EXPECT_EQ(e.SystemError(), c.systemError);
      EXPECT_EQ(e.what(), c.message);
      // These errors arise outside any handler, so they wrap nothing.
      EXPECT_FALSE(e.Cause());
    }
  }
}

}  // namespace
}  // namespace vantrel
