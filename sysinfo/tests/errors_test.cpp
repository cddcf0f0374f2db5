#include <gtest/gtest.h>

#include <stdexcept>

#include "sysinfo/errors.h"

namespace {

// A KorvelError keeps its message as UTF-16; any other exception is read from what() as UTF-8
// (a malformed byte becomes U+FFFD), and its kind is "Exception".
TEST(ExceptionText, AKorvelErrorSpeaksForItselfAnyOtherExceptionThroughWhat) {
  const EFOpenError open(u"Datei C:\\x kann nicht ge\u00F6ffnet werden.");
  EXPECT_EQ(MessageOf(open), u"Datei C:\\x kann nicht ge\u00F6ffnet werden.");
  EXPECT_EQ(KindOf(open), u"EFOpenError");
  const KorvelError own(u"EThread", u"kein Thread");
  EXPECT_EQ(KindOf(own), u"EThread");
  EXPECT_EQ(MessageOf(own), u"kein Thread");

  const std::runtime_error other("gro\xC3\x9F und \xFF");
  EXPECT_EQ(MessageOf(other), u"gro\u00DF und \uFFFD");
  EXPECT_EQ(KindOf(other), u"Exception");
  EXPECT_EQ(KindOf(std::bad_alloc()), u"Exception");
}

}  // namespace
