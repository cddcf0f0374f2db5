/*
 * Checks the message table: all texts are empty before SetDefaults, and the German defaults can be
 * reached both by enumerator and by exact key. Replacement works only by exact key, the initial
 * captions ignore replacements, and the process table is filled and emptied by its init and
 * finalize functions.
 */
#include <gtest/gtest.h>

#include "installer/texts/message_table.h"
#include "sysinfo/errors.h"

namespace {

TEST(Messages, HaveGermanDefaultsAndAreReplacedByExactKey) {
  TMessageTable table;
  // A new table holds only empty texts.
  EXPECT_EQ(table.Text(MessageKey::Fin), u"");
  table.SetDefaults();
  const struct {
    MessageKey key;
    std::u16string name, text;
  } rows[] = {
      {MessageKey::All, u"msg_all", u"Alle"},
      {MessageKey::Pause, u"msg_pause", u"Pause"},
      {MessageKey::Inst, u"msg_inst", u"Installieren"},
      {MessageKey::Fin, u"msg_fin", u"Fertig"},
      {MessageKey::Err, u"msg_err", u"Fehler"},
      {MessageKey::ErrFailed, u"msg_err_failed", u"Fehlgeschlagen. Fehlercode:"},
      {MessageKey::ErrNoElements, u"msg_err_noelements", u"Alle Elemente sind schon aktuell!"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(table.Text(row.key), row.text) << ToUtf8(row.name);
    EXPECT_EQ(table.TextOf(row.name), row.text) << ToUtf8(row.name);
    EXPECT_EQ(TMessageTable::KeyName(row.key), row.name);
  }
  // Keys are compared case-sensitively, so an upper-case key finds nothing.
  EXPECT_EQ(table.TextOf(u"MSG_FIN"), u"");
  EXPECT_EQ(table.TextOf(u"msg_unknown"), u"");
  EXPECT_TRUE(table.Replace(u"msg_inst", u"Install"));
  EXPECT_EQ(table.Text(MessageKey::Inst), u"Install");
  EXPECT_FALSE(table.Replace(u"MSG_FIN", u"Done"));  // callers lower the key first
  EXPECT_FALSE(table.Replace(u"msg_unknown", u"x"));
  EXPECT_EQ(table.Text(MessageKey::Fin), u"Fertig");
}

TEST(Messages, InitialCaptionsAreTheFormsAndNoReplacementReachesThem) {
  const struct {
    CaptionedControl control;
    std::u16string caption;
  } rows[] = {
      {CaptionedControl::ChkAll, u"Alles"},  // not "msg_all"'s "Alle"
      {CaptionedControl::BtnInstall, u"Installieren"},
      {CaptionedControl::BtnPause, u"Pause"},
  };
  InitMessageTable();
  // All three keys behind the captioned controls are replaced first, to show the initial captions
  // do not come from the replaceable texts.
  for (const char16_t* key : {u"msg_all", u"msg_inst", u"msg_pause"}) EXPECT_TRUE(MessageTable().Replace(key, u"x"));
  for (const auto& row : rows) EXPECT_EQ(TMessageTable::InitialCaption(row.control), row.caption) << ToUtf8(row.caption);
  FinalizeMessageTable();
}

TEST(Messages, TheProcessTableIsFilledByItsInitialisation) {
  // Emptied first, so the test starts from an empty process table whatever earlier tests left in
  // it.
  FinalizeMessageTable();
  EXPECT_EQ(MessageTable().Text(MessageKey::Err), u"");
  InitMessageTable();
  EXPECT_EQ(MessageTable().Text(MessageKey::Err), u"Fehler");
  FinalizeMessageTable();
}

}  // namespace
