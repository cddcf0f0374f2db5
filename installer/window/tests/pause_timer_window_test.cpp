/*
 * Tests that a pause timer on a hidden window delivers its ticks through the calling thread's
 * message loop. Each test sets an interval and a tick handler, then pumps messages with PumpUntil
 * until the handler has counted enough ticks. The tests check that destroying the timer destroys
 * its window and that two timers tick independently. They also check that Resume continues with
 * what was left of the interval and later returns to the full interval, and that an exception
 * thrown by a tick handler reaches the installed exception reporter.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "errors.h"
#include "run_and_wait_win32.h"
#include "pause_timer_win32.h"
#include "win32_test_support.h"

namespace {

TEST(PauseTimerWindow, TicksArriveThroughTheMessageLoopAndTheWindowGoesWithTheTimer) {
  auto host = std::make_unique<WindowTimerHost>();
  const HWND window = host->WindowHandle();
  ASSERT_TRUE(IsWindow(window));
  // The handle is read before the host is moved into the timer, so the window can still be checked
  // after the timer is gone.
  auto timer = std::make_unique<TPauseTimer>(std::move(host));
  int ticks = 0;
  timer->SetInterval(20);
  timer->SetOnTimer([&](TPauseTimer&) { ++ticks; });
  EXPECT_TRUE(PumpUntil([&] { return ticks >= 3; })) << "ticks: " << ticks;
  // The timer owns the host, so destroying the timer must destroy the window as well.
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
  // After Resume the delay is what remained of the 40 ms interval at the pause, so it lies between
  // 1 and 40.
  EXPECT_LE(timer->Delay(), 40u);
  EXPECT_GE(timer->Delay(), 1u);
  EXPECT_TRUE(PumpUntil([&] { return ticks >= atPause + 2; }));
  // After two ticks following Resume, the delay is back to the full interval.
  EXPECT_EQ(timer->Delay(), 40u);
}

TEST(PauseTimerWindow, AnErrorInsideATickGoesToTheReporter) {
  std::vector<std::string> reported;
  SetExceptionReporter([&](const std::exception& error) { reported.push_back(error.what()); });
  auto timer = CreatePauseTimer();
  timer->SetInterval(20);
  timer->SetOnTimer([](TPauseTimer&) -> void { throw EOutOfResources(u"Timer Error"); });
  // Waiting for two reports shows that the timer keeps ticking after a handler has thrown.
  EXPECT_TRUE(PumpUntil([&] { return reported.size() >= 2; }));
  timer.reset();
  // The reporter is cleared only after the timer is gone, so no later tick can reach the lambda
  // that captures the local vector.
  SetExceptionReporter(nullptr);
  ASSERT_FALSE(reported.empty());
  EXPECT_EQ(reported[0], "Timer Error");
}

}  // namespace
