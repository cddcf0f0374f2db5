// The installer's twelve user texts, German by default; a translation file may replace them. Their
// defaults are written here and nowhere else, and so are the captions that the main window's
// controls carry until start-up gives them these texts.
#pragma once

#include <array>
#include <initializer_list>
#include <string>

enum class MessageKey : int {
  All,            // "msg_all": caption of the check box that checks every package
  Pause,          // "msg_pause": pause button, and the text before the seconds of the countdown
  Inst,           // "msg_inst": install button
  Fin,            // "msg_fin": result of an item that installed
  Err,            // "msg_err": caption of the "nothing to install" box
  ErrFailed,      // "msg_err_failed": result of a failed item, before its code
  ErrNoElements,  // "msg_err_noelements": text of the "nothing to install" box
  ErrHash,        // "msg_err_hash": result of an item whose installer's SHA-256 does not match
  ErrSigner,      // "msg_err_signer": result of an item whose installer's signature does not match
  ErrTimeout,     // "msg_err_timeout": result of an item ended at its time limit
  WaitBusy,       // "msg_wait_busy": shown while the run waits to start an item again (1618)
  ErrRestartPending,  // "msg_err_restart_pending": the log's line when a pending restart stops the run
};
inline constexpr int kMessageCount = 12;
// Placeholders in the texts, replaced by FillIn: in ErrHash and ErrSigner what the package names
// and what the installer file showed; in ErrTimeout and WaitBusy seconds; in WaitBusy the coming
// try and the number of tries; in ErrRestartPending the marks found.
inline constexpr char16_t kExpectedPlaceholder[] = u"%expected%";
inline constexpr char16_t kFoundPlaceholder[] = u"%found%";
inline constexpr char16_t kSecondsPlaceholder[] = u"%seconds%";
inline constexpr char16_t kTryPlaceholder[] = u"%try%";
inline constexpr char16_t kTriesPlaceholder[] = u"%tries%";
inline constexpr char16_t kMarksPlaceholder[] = u"%marks%";

// text with every placeholder of fillings replaced by its value, in one pass from left to right:
// a value put in is never searched for placeholders itself.
struct Filling {
  const char16_t* Placeholder;
  std::u16string Value;
};
std::u16string FillIn(const std::u16string& text, std::initializer_list<Filling> fillings);

// The main window's controls whose captions start-up replaces with message texts.
enum class CaptionedControl : int {
  ChkAll,      // chk_all, until "msg_all"
  BtnInstall,  // btnInstall, until "msg_inst"
  BtnPause,    // btnPause, until "msg_pause"
};

class TMessageTable {
public:
  // Every text empty until SetDefaults.
  TMessageTable() = default;

  // The built-in German texts.
  void SetDefaults();
  void Clear();
  const std::u16string& Text(MessageKey key) const { return texts_[static_cast<std::size_t>(key)]; }
  void SetText(MessageKey key, const std::u16string& text) { texts_[static_cast<std::size_t>(key)] = text; }
  // Replaces the text whose key ("msg_all", ...) equals key exactly; false, changing nothing,
  // when key names no text.
  bool Replace(const std::u16string& key, const std::u16string& text);
  // The text whose key equals key exactly; empty when key names no text.
  std::u16string TextOf(const std::u16string& key) const;

  static const char16_t* KeyName(MessageKey key);
  static const char16_t* DefaultText(MessageKey key);
  // The caption control carries from its creation until start-up replaces it. Not a message: no
  // key names it, so neither Replace nor a translation file changes it. chk_all's differs from
  // the default of "msg_all"; the buttons' are the defaults of their keys.
  static const char16_t* InitialCaption(CaptionedControl control);

private:
  // The position of the text whose key equals key exactly; -1 when key names no text.
  static int IndexOf(const std::u16string& key);
  std::array<std::u16string, kMessageCount> texts_;
};

// The process-wide table. Its texts are empty until InitMessageTable, which the program entry
// calls where the window module initialises; FinalizeMessageTable empties it again at exit.
TMessageTable& MessageTable();
void InitMessageTable();
void FinalizeMessageTable();
