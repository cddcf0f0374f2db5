/*
 * Checks that ShowMessageBox and ShowDebugBox pass the owner, caption, text and style on to the
 * fake platform, which records one entry per call in call order.
 */
#include <gtest/gtest.h>

#include "installer/window/run/message_box.h"
#include "sysinfo/fake/fake_platform.h"

namespace {

TEST(ShowMessageBox, PassesOwnerTextCaptionAndTheIconWithAnOkButtonToTheSystemBox) {
  FakePlatform fake;
  ScopedPlatform scope(fake);
  ShowMessageBox(u"Fehler", u"Alle Elemente sind schon aktuell!", MessageIcon::Information, 0x1234);
  // An owner of 0 is passed through unchanged.
  ShowMessageBox(u"Korvel", u"Kaputt", MessageIcon::Error, 0);
  ASSERT_EQ(fake.Messages.size(), 2u);
  EXPECT_EQ(fake.Messages[0].Owner, 0x1234u);
  EXPECT_EQ(fake.Messages[0].Caption, u"Fehler");
  EXPECT_EQ(fake.Messages[0].Text, u"Alle Elemente sind schon aktuell!");
  EXPECT_EQ(fake.Messages[0].Style, 0x40u);  // MB_OK | MB_ICONINFORMATION
  EXPECT_EQ(fake.Messages[1].Owner, 0u);
  // The icon decides the style bits, and the OK button adds none.
  EXPECT_EQ(fake.Messages[1].Style, 0x10u);  // MB_OK | MB_ICONERROR
}

TEST(ShowDebugBox, IsAPlainBoxCaptionedKorvel) {
  FakePlatform fake;
  ScopedPlatform scope(fake);
  ShowDebugBox(u"Init Step 2 Passed", 0x99);
  ASSERT_EQ(fake.Messages.size(), 1u);
  EXPECT_EQ(fake.Messages[0].Owner, 0x99u);
  EXPECT_EQ(fake.Messages[0].Caption, u"Korvel");
  EXPECT_EQ(fake.Messages[0].Text, u"Init Step 2 Passed");
  // A debug box has style 0, which is an OK button and no icon.
  EXPECT_EQ(fake.Messages[0].Style, 0u);
}

}  // namespace
