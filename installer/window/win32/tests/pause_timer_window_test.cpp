/*
 * Checks the pause timer against the real Win32 message loop: ticks come in as messages to a
 * hidden window that the timer owns, and each test pumps messages until enough ticks have arrived.
 * The platform that is installed for a test lets the test replace one part at a time. One test
 * records the error boxes, so that a failing tick can be checked without showing a dialog. Another
 * replaces only the tick clock, so that the start, pause and resume arithmetic can be checked with
 * exact numbers.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "installer/window/win32/countdown_timer_win32.h"
#include "installer/window/win32/pause_timer_win32.h"
#include "installer/window/win32/tests/win32_test_support.h"
#include "sysinfo/errors.h"
#include "sysinfo/win32/platform_win32.h"

namespace {

// The real platform with its message boxes recorded instead of shown.
class QuietPlatform : public Win32Platform {
public:
  // The arguments of one ShowMessage call.
  struct Box {
    WindowRef Owner;
    std::u16string Text, Caption;
    std::uint32_t Style;
  };
  std::vector<Box> Boxes;
  int ShowMessage(WindowRef owner, const std::u16string& text, const std::u16string& caption,
                  std::uint32_t style) override {
    Boxes.push_back({owner, text, caption, style});
    return IDOK;
  }
};

TEST(PauseTimerWindow, TicksArriveThroughTheMessageLoopAndTheWindowGoesWithTheTimer) {
  // The timer takes ownership of the host, so destroying the timer must also destroy the host's
  // window.
  auto host = std::make_unique<WindowTimerHost>();
  const HWND window = host->WindowHandle();
  ASSERT_TRUE(IsWindow(window));
  auto timer = std::make_unique<TPauseTimer>(std::move(host));
  int ticks = 0;
  timer->SetInterval(20);
  timer->SetOnTimer([&](TPauseTimer&) { ++ticks; });
  // The ticks only come while messages are pumped.
  EXPECT_TRUE(PumpUntil([&] { return ticks >= 3; })) << "ticks: " << ticks;
  timer.reset();
  EXPECT_FALSE(IsWindow(window));
}

TEST(PauseTimerWindow, TwoTimersTickSideBySide) {
  auto first = CreatePauseTimer();
  auto second = CreatePauseTimer();
  int firstTicks = 0, secondTicks = 0;
  first->SetInterval(20);
  second->SetInterval(30);
  first->SetOnTimer([&](TPauseTimer&) { ++firstTicks; });
  second->SetOnTimer([&](TPauseTimer&) { ++secondTicks; });
  EXPECT_TRUE(PumpUntil([&] { return firstTicks >= 2 && secondTicks >= 2; }))
      << firstTicks << " and " << secondTicks << " ticks";
}

TEST(PauseTimerWindow, APausedTimerResumesAndTicksAgain) {
  auto timer = CreatePauseTimer();
  int ticks = 0;
  timer->SetInterval(40);
  timer->SetOnTimer([&](TPauseTimer&) { ++ticks; });
  ASSERT_TRUE(PumpUntil([&] { return ticks >= 1; }));
  timer->Pause();
  EXPECT_TRUE(timer->Paused());
  const int atPause = ticks;
  timer->Resume();
  // Resume waits only for what was left of the interval, between 1 and 40 ms.
  EXPECT_LE(timer->Delay(), 40u);
  EXPECT_GE(timer->Delay(), 1u);
  EXPECT_TRUE(PumpUntil([&] { return ticks >= atPause + 2; }));
  // After the next tick the delay is back to the full interval.
  EXPECT_EQ(timer->Delay(), 40u);
}

TEST(PauseTimerWindow, AnErrorInsideATickIsReportedInAnErrorBoxAndTheTimerTicksOn) {
  QuietPlatform platform;
  ScopedPlatform installed(platform);
  auto timer = CreatePauseTimer();
  timer->SetInterval(20);
  timer->SetOnTimer([](TPauseTimer&) -> void { throw EOutOfResources(u"Timer Error"); });
  // Two boxes are needed to show that the timer kept ticking after the first error.
  EXPECT_TRUE(PumpUntil([&] { return platform.Boxes.size() >= 2; }));
  timer.reset();
  ASSERT_FALSE(platform.Boxes.empty());
  EXPECT_EQ(ToUtf8(platform.Boxes[0].Text), "Timer Error");
  EXPECT_EQ(ToUtf8(platform.Boxes[0].Caption), "Fehler");
  EXPECT_EQ(platform.Boxes[0].Style, static_cast<std::uint32_t>(MB_OK | MB_ICONERROR));
  // The box has no owner window.
  EXPECT_EQ(platform.Boxes[0].Owner, 0u);
}

TEST(PauseTimerWindow, PauseAndResumeReadTheInstalledPlatformsClock) {
  // Only the clock is replaced; the hidden window and its system timer stay real.
  class Clock : public Win32Platform {
  public:
    std::uint32_t Now = 5000;
    std::uint32_t TickCount() override { return Now; }
  } clock;
  ScopedPlatform installed(clock);
  auto timer = CreatePauseTimer();
  timer->SetInterval(60000);
  timer->SetOnTimer([](TPauseTimer&) {});
  EXPECT_EQ(timer->StartTick(), 5000u);
  // The pause comes 45000 ms into a 60000 ms interval, so 60000 - 45000 = 15000 ms is left for the
  // resume.
  clock.Now = 5000 + 45000;
  timer->Pause();
  timer->Resume();
  EXPECT_EQ(timer->Delay(), 15000u);
}

}  // namespace
