/*
 * Tests TPauseTimer through a hand-driven FakeTimerHost, which records each arming in a
 * FakeTimerState whose clock is the fake machine's tick count. The fixture creates the timer at
 * tick 10000. Tests move the clock, call Pause, Resume, SetInterval and SetEnabled, and fire the
 * armed timer with FireNext, which jumps to ArmedAt plus Period and calls the callback the timer
 * attached. A pause records how far into the period the timer got, and the following resume arms
 * only the rest of that period once. CountdownTick and TogglePause are tested on the same timer
 * with a fake countdown window.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "installer/window/run/countdown.h"
#include "installer/window/run/pause_timer.h"
#include "sysinfo/errors.h"
#include "sysinfo/fake/fake_platform.h"

namespace {

// A system timer driven by hand: the test moves the clock (the fake machine's tick count, which
// the timer reads through the seam) and fires the armed timer.
struct FakeTimerState {
  // Now is bound to the clock passed in, so assigning start here also sets the tick count the
  // timer reads.
  FakeTimerState(std::uint32_t& clock, std::uint32_t start) : Now(clock) { Now = start; }
  std::uint32_t& Now;
  bool Armed = false;
  std::uint32_t Period = 0;
  std::uint32_t ArmedAt = 0;
  // When set, SetTimer reports failure without arming anything.
  bool Refuse = false;
  std::vector<std::uint32_t> Arms;  // every period armed, in order
  std::function<void()> Expire;  // the timer's tick, as the host calls it
};

class FakeTimerHost : public PauseTimerHost {
public:
  explicit FakeTimerHost(FakeTimerState& state) : state_(state) {}
  // Clears the stored callback when the host goes away with its timer.
  ~FakeTimerHost() override { state_.Expire = nullptr; }
  void KillTimer() override { state_.Armed = false; }
  bool SetTimer(std::uint32_t milliseconds) override {
    if (state_.Refuse) return false;
    state_.Armed = true;
    state_.Period = milliseconds;
    // FireNext adds Period to ArmedAt to find the next expiry.
    state_.ArmedAt = state_.Now;
    state_.Arms.push_back(milliseconds);
    return true;
  }
  void Attach(std::function<void()> expired) override { state_.Expire = std::move(expired); }

private:
  FakeTimerState& state_;
};

class PauseTimerTest : public ::testing::Test {
protected:
  FakePlatform machine;
  ScopedPlatform installed{machine};
  // Declared after machine, so machine.Tick exists when it is bound.
  FakeTimerState state{machine.Tick, 10000};
  // The timer owns its host; holding the timer in a unique_ptr lets DestructionDisarms destroy it
  // in the middle of a test.
  std::unique_ptr<TPauseTimer> timer = std::make_unique<TPauseTimer>(std::make_unique<FakeTimerHost>(state));
  std::vector<std::uint32_t> ticks;  // clock at each OnTimer

  void CountTicks() {
    timer->SetOnTimer([this](TPauseTimer&) { ticks.push_back(state.Now); });
  }
  // Moves the clock to the next expiry of the armed timer and delivers it.
  void FireNext() {
    ASSERT_TRUE(state.Armed) << "no timer armed at " << state.Now;
    // The expiry lies exactly one period after arming, however far the clock was moved in between.
    state.Now = state.ArmedAt + state.Period;
    state.Expire();
  }
};

TEST_F(PauseTimerTest, StartsEnabledWithOneSecondButArmsNothingWithoutAHandler) {
  EXPECT_TRUE(timer->Enabled());
  EXPECT_EQ(timer->Interval(), 1000u);
  EXPECT_EQ(timer->Delay(), 1000u);
  EXPECT_FALSE(timer->Paused());
  EXPECT_FALSE(state.Armed);
  CountTicks();
  EXPECT_TRUE(state.Armed);
  EXPECT_EQ(state.Period, 1000u);
  EXPECT_EQ(timer->StartTick(), 10000u);
}

// The timer is armed at 10000 and fires at 11000, then pauses at 11300 with 300 used and 700 left.
// Resume at 16300 arms 700, so it fires at 17000. After that it re-arms with the full 1000, firing
// at 18000 and 19000.
TEST_F(PauseTimerTest, ResumedPeriodFiresAfterItsRemainderThenAtTheFullInterval) {
  CountTicks();
  FireNext();  // 11000
  state.Now += 300;
  timer->Pause();
  EXPECT_TRUE(timer->Paused());
  EXPECT_FALSE(timer->Enabled());
  EXPECT_FALSE(state.Armed);
  state.Now += 5000;
  timer->Resume();
  EXPECT_FALSE(timer->Paused());
  EXPECT_TRUE(timer->Enabled());
  EXPECT_EQ(timer->Delay(), 700u);
  FireNext();
  FireNext();
  FireNext();
  const std::vector<std::uint32_t> expected = {11000, 16300 + 700, 17000 + 1000, 18000 + 1000};
  EXPECT_EQ(ticks, expected);
  EXPECT_EQ(timer->Delay(), 1000u);
}

TEST_F(PauseTimerTest, ResumeAtOrAfterTheEndOfThePeriodFiresAfterOneMillisecond) {
  const std::uint32_t lateBy[] = {0, 1, 250};
  for (const std::uint32_t late : lateBy) {
    // SetInterval re-arms at the current clock in each round, so ArmedAt starts the period afresh.
    timer->SetInterval(1000);
    CountTicks();
    // When the elapsed time has reached or passed the period there is nothing left, so resume arms
    // 1 ms instead of a zero or wrapped remainder.
    state.Now = state.ArmedAt + 1000 + late;  // the tick message is still waiting
    timer->Pause();
    state.Now += 40;
    timer->Resume();
    EXPECT_TRUE(state.Armed) << "late by " << late;
    EXPECT_EQ(state.Period, 1u) << "late by " << late;
  }
}

TEST_F(PauseTimerTest, APauseAtTickCountZeroIsStillAPause) {
  CountTicks();
  state.Now = 0;  // the tick count has just wrapped
  timer->Pause();
  EXPECT_TRUE(timer->Paused());
}

TEST_F(PauseTimerTest, SettingTheIntervalForgetsARecordedPause) {
  CountTicks();
  state.Now += 300;
  timer->Pause();
  // A new interval drops the recorded pause, so the next Resume arms the full new interval.
  timer->SetInterval(2000);
  EXPECT_FALSE(timer->Paused());
  EXPECT_EQ(timer->Delay(), 2000u);
  timer->Resume();
  EXPECT_EQ(state.Period, 2000u);
}

TEST_F(PauseTimerTest, PauseOnADisabledTimerDoesNothingAndResumeEnablesIt) {
  CountTicks();
  timer->SetEnabled(false);
  // Pause only acts on an enabled timer; Resume enables the timer even with no pause recorded, and
  // arms the full interval.
  timer->Pause();
  EXPECT_FALSE(timer->Paused());
  EXPECT_FALSE(state.Armed);
  timer->Resume();
  EXPECT_TRUE(timer->Enabled());
  EXPECT_TRUE(state.Armed);
  EXPECT_EQ(state.Period, 1000u);
}

TEST_F(PauseTimerTest, EnabledDirectlyAfterAPauseRunsWhileStillPaused) {
  CountTicks();
  state.Now += 300;
  timer->Pause();
  // Enabling arms the full interval but keeps the pause flag set.
  timer->SetEnabled(true);
  EXPECT_TRUE(timer->Paused());
  EXPECT_TRUE(state.Armed);
  EXPECT_EQ(state.Period, 1000u);
  // Resume on an enabled timer does nothing, so the pause button cannot pause it any more.
  TogglePause(*timer);
  EXPECT_TRUE(timer->Enabled());
  EXPECT_TRUE(timer->Paused());
}

TEST_F(PauseTimerTest, ARefusedTimerRaisesTimerError) {
  state.Refuse = true;
  try {
    // SetOnTimer arms the timer, so a refused SetTimer throws from here.
    CountTicks();
    FAIL() << "expected EOutOfResources";
  } catch (const EOutOfResources& e) {
    EXPECT_EQ(ToUtf8(e.Message()), "Timer Error");
  }
}

TEST_F(PauseTimerTest, AnIntervalOfZeroArmsNothing) {
  CountTicks();
  // An interval of 0 disarms the timer and does not arm it again.
  timer->SetInterval(0);
  EXPECT_FALSE(state.Armed);
}

TEST_F(PauseTimerTest, DestructionDisarms) {
  CountTicks();
  ASSERT_TRUE(state.Armed);
  timer.reset();
  EXPECT_FALSE(state.Armed);
}

TEST_F(PauseTimerTest, AHandlerThatDisablesTheTimerIsNotReArmed) {
  // The handler runs before re-arming, and a timer it has disabled stays disarmed.
  timer->SetOnTimer([](TPauseTimer& sender) { sender.SetEnabled(false); });
  FireNext();
  EXPECT_FALSE(state.Armed);
}

// The pause button's countdown on the main window.
class FakeCountdownWindow : public CountdownWindow {
public:
  std::vector<std::u16string> Captions;
  int Runs = 0;
  void SetPauseCaption(const std::u16string& caption) override { Captions.push_back(caption); }
  void InstallClick() override { ++Runs; }
};

TEST_F(PauseTimerTest, CountdownShowsEachSecondAndStartsTheRunAfterShowingZero) {
  struct Row {
    std::int16_t start;
    int ticksUntilRun;
    std::u16string lastCaption;
  };
  // Counting down from 30 shows each second and starts the run on the tick after showing 0, which
  // takes 31 ticks. A start of zero or below shows that value and runs on the first tick; -32768,
  // the smallest int16, is shown without wrapping.
  const Row rows[] = {{30, 31, u"Pause (0)"}, {2, 3, u"Pause (0)"}, {0, 1, u"Pause (0)"}, {-5, 1, u"Pause (-5)"},
                      {-32768, 1, u"Pause (-32768)"}};
  for (const Row& row : rows) {
    std::int16_t seconds = row.start;
    FakeCountdownWindow window;
    timer->SetEnabled(true);
    // seconds is captured by reference, so CountdownTick counts down the test's own variable.
    timer->SetOnTimer([&](TPauseTimer& sender) { CountdownTick(sender, seconds, u"Pause", window); });
    int ticks = 0;
    // The limit of 100 ticks ends a countdown that never starts the run.
    while (window.Runs == 0 && ticks < 100) {
      FireNext();
      ++ticks;
    }
    EXPECT_EQ(ticks, row.ticksUntilRun) << "countdown from " << row.start;
    EXPECT_EQ(window.Runs, 1) << "countdown from " << row.start;
    EXPECT_EQ(ToUtf8(window.Captions.back()), ToUtf8(row.lastCaption)) << "countdown from " << row.start;
    EXPECT_EQ(ToUtf8(window.Captions.front()),
              ToUtf8(u"Pause (" + FromUtf8(std::to_string(row.start)) + u")")) << "countdown from " << row.start;
    // Starting the run also disables the timer.
    EXPECT_FALSE(timer->Enabled()) << "countdown from " << row.start;
    EXPECT_FALSE(state.Armed) << "countdown from " << row.start;
  }
}

TEST_F(PauseTimerTest, PauseButtonPausesThenResumes) {
  CountTicks();
  state.Now += 400;
  TogglePause(*timer);
  EXPECT_TRUE(timer->Paused());
  EXPECT_FALSE(state.Armed);
  TogglePause(*timer);
  EXPECT_FALSE(timer->Paused());
  EXPECT_TRUE(state.Armed);
  // Paused 400 ms into the 1000 ms period, so the resume arms the remaining 600.
  EXPECT_EQ(state.Period, 600u);
}

}  // namespace
