// The start-up sequence on the in-memory machine: a host that records what the windows would do,
// a package loader that adds rows to the real selection lists, a settings element in memory.
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

#include "installer/startup/start_up.h"
#include "installer/window/model/selection_rules.h"
#include "sysinfo/errors.h"
#include "sysinfo/fake/fake_platform.h"

namespace {

// Events are kept as UTF-8 std::string so expected lists can be written as plain literals.
std::string Narrow(const std::u16string& s) { return ToUtf8(s); }

// FakePlatform that also writes each message box into the shared event log.
class LoggingPlatform : public FakePlatform {
public:
  // Only a reference is held, so the events vector must outlive the platform; the fixture declares
  // events first for this reason.
  explicit LoggingPlatform(std::vector<std::string>& events) : events_(events) {}
  int ShowMessage(WindowRef owner, const std::u16string& text, const std::u16string& caption,
                  std::uint32_t style) override {
    // The box is logged before FakePlatform records it, so its order against host events is
    // visible while Messages still gets the details.
    events_.push_back("box " + Narrow(caption) + ": " + Narrow(text));
    return FakePlatform::ShowMessage(owner, text, caption, style);
  }

private:
  std::vector<std::string>& events_;
};

// Commands is the number of detail rows the package adds; Checked is the starting mark of every
// row it adds.
struct Package {
  std::u16string Id, Name, Group, Priority, Prereq;
  bool Checked;
  int Commands = 1;
};

// Stands in for the windows: each call appends an event, and LoadPackage adds real rows to the
// shared SelectionLists.
class RecordingHost : public StartUpHost {
public:
  RecordingHost(SelectionLists& lists, std::vector<std::string>& events) : lists_(lists), events_(events) {}

  std::map<std::u16string, Package> Packages;  // path -> what the loader adds
  std::vector<std::u16string> Found;
  // Loading this path throws EFOpenError after its load event was logged and the clock was moved
  // on.
  std::u16string FailingPath;
  bool Enabled = false;  // the countdown timer
  bool Paused = false;
  // With a clock set, each load advances the fake tick count, which is what the progress gauge
  // times itself by.
  FakePlatform* Clock = nullptr;  // moved on by MillisecondsPerLoad with every package loaded
  std::uint32_t MillisecondsPerLoad = 0;

  void DisableItemTooltips() override { events_.push_back("tooltips off"); }
  void SetClientSize(int width, int height) override {
    events_.push_back("client " + std::to_string(width) + "x" + std::to_string(height));
  }
  void FillWorkArea() override { events_.push_back("work area"); }
  void SetCaption(const std::u16string& caption) override { events_.push_back("caption " + Narrow(caption)); }
  std::vector<std::u16string> FindPackageFiles(const std::u16string& start) override {
    events_.push_back("find " + Narrow(start));
    return Found;
  }
  void SetProgressMaximum(int maximum) override { events_.push_back("progress max " + std::to_string(maximum)); }
  void SetProgress(int position) override { events_.push_back("progress " + std::to_string(position)); }
  void LoadPackage(const std::u16string& path) override {
    events_.push_back("load " + Narrow(path));
    if (Clock) Clock->Tick += MillisecondsPerLoad;
    if (path == FailingPath) throw EFOpenError(u"kaputt");
    const Package& p = Packages.at(path);
    // Unlike the loader (SelectionLists::AddCommandRow), all detail rows come before the main
    // row, which takes the package's own state: each row's starting mark is the table's.
    const int group = lists_.GetGroupID(p.Group);
    // The caption "priority;group;id" is the sort key: "10;Laufzeiten;runtime" sorts before
    // "50;Werkzeuge;viewer" whatever the load order.
    const std::u16string caption = p.Priority + u";" + p.Group + u";" + p.Id;
    for (int c = 0; c < p.Commands; ++c) {
      const int row = lists_.InstallListDetail.AddRow(caption, group, {p.Name, p.Id, u"C:\\x.exe", u"", u"", p.Prereq, u"0"});
      lists_.InstallListDetail.SetChecked(row, p.Checked);
    }
    // A main row is added only for a name not yet listed, so a second package with the same Name
    // adds detail rows only.
    if (SelectionLists::GetListItemIDX(&lists_.InstallList, p.Name) < 0) {
      const int row = lists_.InstallList.AddRow(caption, group, {p.Name, p.Id, u"C:\\x.exe", u"", u"", p.Prereq, u"0"});
      lists_.InstallList.SetChecked(row, p.Checked);
    }
  }
  void LoadTranslations() override { events_.push_back("translations"); }
  void StartCountdown() override {
    events_.push_back("countdown armed");
    Enabled = true;
  }
  // Paused resumes, running pauses, and a countdown that is neither running nor paused is left
  // alone.
  void PauseClick() override {
    events_.push_back("pause click");
    if (Paused) {
      Paused = false;
      Enabled = true;
    } else if (Enabled) {
      Paused = true;
      Enabled = false;
    }
  }
  bool CountdownEnabled() override { return Enabled; }
  void SetCountdownEnabled(bool enabled) override {
    events_.push_back(enabled ? "countdown on" : "countdown off");
    Enabled = enabled;
  }
  void ShowMainWindow() override { events_.push_back("show"); }
  void Terminate() override { events_.push_back("terminate"); }
  // A fixed handle, so the test can check which window owns a message box.
  WindowRef LoadScreenWindow() override { return 0x77; }
  // Two keys give fixed German texts; any other key comes back as "?" plus the key, so an
  // unexpected lookup shows in a box.
  std::u16string MessageText(const std::u16string& key) override {
    if (key == u"msg_err") return u"Fehler";
    if (key == u"msg_err_noelements") return u"Alle Elemente sind schon aktuell!";
    return u"?" + key;
  }

private:
  SelectionLists& lists_;
  std::vector<std::string>& events_;
};

struct Child {
  std::u16string Name;
  std::map<std::u16string, std::u16string> Attributes;
};

// Settings held in maps; a child index out of range gives an empty name or the fallback instead of
// failing.
class MemorySettings : public StartUpSettings {
public:
  std::map<std::u16string, std::u16string> Attributes;
  std::vector<Child> Children;

  std::u16string ValueOf(const std::u16string& a, const std::u16string& fallback) const override {
    auto it = Attributes.find(a);
    return it == Attributes.end() ? fallback : it->second;
  }
  std::size_t ChildCount() const override { return Children.size(); }
  std::u16string ChildName(std::size_t i) const override { return i < Children.size() ? Children[i].Name : u""; }
  std::u16string ChildValueOf(std::size_t i, const std::u16string& a, const std::u16string& fallback) const override {
    if (i >= Children.size()) return fallback;
    auto it = Children[i].Attributes.find(a);
    return it == Children[i].Attributes.end() ? fallback : it->second;
  }
};

class StartUpTest : public ::testing::Test {
protected:
  // Members are built in declaration order: events before the platform that logs into it, the
  // platform before the scope that installs it, lists before the host that fills them.
  StartUpTest() : platform(events), scope(platform), host(lists, events) {
    options.AppStartPath = u"C:\\Setup\\";
  }

  // Two packages in two groups; "viewer" needs "runtime".
  void OfferPackages(bool runtimeChecked, bool viewerChecked) {
    // Found lists viewer before runtime, so load order differs from sorted order; viewer has two
    // commands and so two detail rows.
    host.Found = {u"C:\\Setup\\viewer\\package.xml", u"C:\\Setup\\runtime\\package.xml"};
    host.Packages[host.Found[0]] = {u"viewer", u"Betrachter", u"Werkzeuge", u"50", u"runtime", viewerChecked, 2};
    host.Packages[host.Found[1]] = {u"runtime", u"Laufzeit", u"Laufzeiten", u"10", u"", runtimeChecked};
  }

  bool Has(const std::string& event) const { return std::find(events.begin(), events.end(), event) != events.end(); }
  // Index of the first matching event, or -1 when absent; used to compare the order of two events.
  std::ptrdiff_t At(const std::string& event) const {
    auto it = std::find(events.begin(), events.end(), event);
    return it == events.end() ? -1 : it - events.begin();
  }
  // StartUp may change seconds, the countdown length, which tests read after Run.
  void Run() { StartUp(lists, host, options, seconds); }

  std::vector<std::string> events;
  LoggingPlatform platform;
  ScopedPlatform scope;
  SelectionLists lists;
  RecordingHost host;
  StartUpOptions options;
  // The countdown length each run starts from; a timer element can change it.
  std::int16_t seconds = 30;
};

// In silent mode the empty result ends the run with no box, no window and no countdown.
TEST_F(StartUpTest, SilentWithoutPackagesEndsWithoutBoxOrWindow) {
  options.SilentMode = true;
  Run();
  EXPECT_TRUE(platform.Messages.empty());
  EXPECT_TRUE(Has("terminate"));
  EXPECT_FALSE(Has("show"));
  EXPECT_FALSE(Has("countdown armed"));
}

TEST_F(StartUpTest, WithoutPackagesOneInformationBoxOwnedByTheLoadScreenThenTheEnd) {
  Run();
  ASSERT_EQ(platform.Messages.size(), 1u);
  EXPECT_EQ(platform.Messages[0].Caption, u"Fehler");
  EXPECT_EQ(platform.Messages[0].Text, u"Alle Elemente sind schon aktuell!");
  // The box style, owner and the order box-then-terminate are all checked: the box belongs to the
  // load screen and is shown before the end.
  EXPECT_EQ(platform.Messages[0].Style, 0x40u);
  EXPECT_EQ(platform.Messages[0].Owner, 0x77u);
  EXPECT_LT(At("box Fehler: Alle Elemente sind schon aktuell!"), At("terminate"));
  EXPECT_FALSE(Has("show"));
}

TEST_F(StartUpTest, TheNoItemsBoxUsesTheTranslatedTexts) {
  // The texts are read after the translations were loaded, not copied before.
  struct TranslatingHost : RecordingHost {
    using RecordingHost::RecordingHost;
    bool translated = false;
    void LoadTranslations() override { translated = true; }
    std::u16string MessageText(const std::u16string& key) override {
      return translated ? u"EN " + key : RecordingHost::MessageText(key);
    }
  } translating(lists, events);
  StartUp(lists, translating, options, seconds);
  ASSERT_EQ(platform.Messages.size(), 1u);
  EXPECT_EQ(platform.Messages[0].Caption, u"EN msg_err");
  EXPECT_EQ(platform.Messages[0].Text, u"EN msg_err_noelements");
}

// With nothing checked, the countdown is armed and then paused by a pause click before the window
// shows, and both Install and Pause are off.
TEST_F(StartUpTest, AllRowsUncheckedShowsTheWindowWithTheCountdownPausedAndBothButtonsOff) {
  OfferPackages(false, false);
  Run();
  EXPECT_TRUE(Has("show"));
  EXPECT_LT(At("countdown armed"), At("pause click"));
  EXPECT_LT(At("pause click"), At("show"));
  EXPECT_TRUE(host.Paused);
  EXPECT_FALSE(host.Enabled);
  EXPECT_FALSE(lists.InstallEnabled());
  EXPECT_FALSE(lists.PauseEnabled());
  EXPECT_FALSE(Has("terminate"));
  EXPECT_TRUE(platform.Messages.empty());
}

// A checked row leaves the armed countdown running, with no pause click.
TEST_F(StartUpTest, ACheckedRowShowsTheWindowWithTheCountdownRunning) {
  OfferPackages(true, false);
  Run();
  EXPECT_TRUE(Has("show"));
  EXPECT_FALSE(Has("pause click"));
  EXPECT_TRUE(host.Enabled);
  EXPECT_TRUE(lists.InstallEnabled());
  EXPECT_TRUE(lists.PauseEnabled());
}

TEST_F(StartUpTest, LoadsEveryFileInOrderThenSortsBothViewsAndSynchronisesTheMainView) {
  OfferPackages(false, true);  // a detail row of viewer checked
  Run();
  // Two files give "progress max 1" and a last position of 1: positions are zero-based package
  // indexes.
  const std::vector<std::string> expected = {"tooltips off", "client 980x700", "find C:\\Setup\\", "progress max 1",
                                             "load C:\\Setup\\viewer\\package.xml",
                                             "load C:\\Setup\\runtime\\package.xml", "progress 1", "translations",
                                             "countdown armed", "show"};
  EXPECT_EQ(events, expected);
  ASSERT_EQ(lists.InstallList.Count(), 2);
  EXPECT_EQ(lists.InstallList.Row(0).Id(), u"runtime");  // "10;..." sorts before "50;..."
  EXPECT_EQ(lists.InstallListDetail.Row(0).Id(), u"runtime");
  // After sorting, row 1 is viewer; its main row is checked because its checked detail rows were
  // synchronised into the main view.
  EXPECT_TRUE(lists.InstallList.Checked(1));
  EXPECT_TRUE(lists.InstallEnabled());
}

TEST(StartUpGauge, MovesOncePerIntervalAndAlwaysToTheLastPackage) {
  struct Row {
    std::uint32_t millisecondsPerPackage;
    std::vector<std::string> shown;
  };
  // With the tick starting 16 ms before the wrap, a position is shown only when enough time
  // passed, and the last one always is. With 10 ms each, every package shows. With 4 ms, only
  // index 2 (12 ms) and the last show, so the interval is over 8 and at most 10 ms.
  const Row rows[] = {
      {0, {"progress 5"}},
      {4, {"progress 2", "progress 5"}},  // 12 ms after the start, then the last
      {10, {"progress 0", "progress 1", "progress 2", "progress 3", "progress 4", "progress 5"}},
  };
  for (const Row& row : rows) {
    std::vector<std::string> events;
    LoggingPlatform platform(events);
    ScopedPlatform use(platform);
    // 0xFFFFFFF0 plus 16 ms is zero, so the 4 ms row crosses the wrap at its fourth load; the rows
    // hold only if elapsed time is still measured right across it.
    platform.Tick = 0xFFFFFFF0u;  // the tick count wraps on the way
    SelectionLists lists;
    RecordingHost host(lists, events);
    for (int i = 0; i < 6; ++i) {
      const std::u16string id = u"p" + FromUtf8(std::to_string(i));
      host.Found.push_back(u"C:\\Setup\\" + id + u"\\package.xml");
      host.Packages[host.Found.back()] = {id, id, u"", u"50", u"", true};
    }
    host.Clock = &platform;
    host.MillisecondsPerLoad = row.millisecondsPerPackage;
    StartUpOptions options;
    options.AppStartPath = u"C:\\Setup\\";
    std::int16_t seconds = 30;
    StartUp(lists, host, options, seconds);
    std::vector<std::string> shown;
    for (const std::string& event : events)
      if (event.rfind("progress ", 0) == 0 && event.rfind("progress max", 0) != 0) shown.push_back(event);
    EXPECT_EQ(shown, row.shown) << row.millisecondsPerPackage << " ms per package";
  }
}

// Viewer throws on load; runtime is still loaded, the gauge still reaches 1, and only runtime's
// single detail row exists.
TEST_F(StartUpTest, APackageThatFailsToLoadIsSkippedAndTheOthersAreOffered) {
  OfferPackages(true, true);
  host.FailingPath = host.Found[0];
  Run();
  EXPECT_TRUE(Has("load C:\\Setup\\runtime\\package.xml"));
  EXPECT_TRUE(Has("progress 1"));
  EXPECT_EQ(lists.InstallListDetail.Count(), 1);
  EXPECT_TRUE(Has("show"));
}

// A missing value or 0 sizes the window to 980x700. A 1 is reset to 0 and fills the work area
// instead of sizing. Other values do neither. Every row deletes the DW tree and keeps
// SYSTEM\Setup.
TEST_F(StartUpTest, RegistryAndWindowSizeFollowTheSetupFlag) {
  struct Row {
    const char* name;
    std::optional<std::int32_t> flag;
    std::optional<std::int32_t> flagAfter;
    bool sized, filled;
  };
  const Row rows[] = {
      {"key without the value", std::nullopt, std::nullopt, true, false},
      {"flag 0", 0, 0, true, false},
      {"flag 1 is reset and fills the work area", 1, 0, false, true},
      {"flag 2 neither sizes nor fills", 2, 2, false, false},
      {"flag -1 neither sizes nor fills", -1, -1, false, false},
  };
  for (const Row& row : rows) {
    events.clear();
    // Keys and values are rebuilt for each row because the previous run deleted the DW tree.
    platform.MachineKeys = {u"SYSTEM\\Setup", u"Software\\Microsoft\\PCHealth\\ErrorReporting\\DW",
                            u"Software\\Microsoft\\PCHealth\\ErrorReporting\\DW\\DWNoFileCollection"};
    platform.MachineValues.clear();
    platform.MachineValues[u"Software\\Microsoft\\PCHealth\\ErrorReporting\\DW\\DWNoFileCollection\\x"] = 5;
    if (row.flag) platform.MachineValues[u"SYSTEM\\Setup\\SystemSetupInProgress"] = *row.flag;
    options.SilentMode = true;
    Run();
    EXPECT_EQ(platform.ReadMachineInteger(u"SYSTEM\\Setup", u"SystemSetupInProgress"), row.flagAfter) << row.name;
    EXPECT_EQ(Has("client 980x700"), row.sized) << row.name;
    EXPECT_EQ(Has("work area"), row.filled) << row.name;
    EXPECT_EQ(platform.MachineKeys, std::vector<std::u16string>{u"SYSTEM\\Setup"}) << row.name << ": DW tree deleted";
    EXPECT_EQ(platform.MachineValues.count(u"Software\\Microsoft\\PCHealth\\ErrorReporting\\DW\\DWNoFileCollection\\x"),
              0u) << row.name;
  }
}

// Only the exact text "1" fills the work area, on top of the client size; blanks, "true", empty
// and "0" do not.
TEST_F(StartUpTest, TheWorkAreaNeedsMaximizedToBeExactlyOne) {
  struct Row {
    const char* name;
    std::optional<std::u16string> maximized;
    bool filled;
  };
  const Row rows[] = {{"absent", std::nullopt, false}, {"1", u"1", true},     {"true", u"true", false},
                      {"empty", u"", false},            {" 1", u" 1", false}, {"0", u"0", false}};
  for (const Row& row : rows) {
    events.clear();
    MemorySettings settings;
    if (row.maximized) settings.Attributes[u"maximized"] = *row.maximized;
    options.Settings = &settings;
    options.SilentMode = true;
    Run();
    EXPECT_TRUE(Has("client 980x700")) << row.name;
    EXPECT_EQ(Has("work area"), row.filled) << row.name;
  }
}

// Without settings no caption is set at all; with settings the title, or "Korvel" without one,
// gets the suffix.
TEST_F(StartUpTest, CaptionIsTheSettingsTitleWithTheSuffixAndStaysWithoutSettings) {
  options.SilentMode = true;
  Run();
  for (const auto& e : events) EXPECT_NE(e.rfind("caption", 0), 0u) << "no settings, but " << e;

  MemorySettings untitled;
  options.Settings = &untitled;
  events.clear();
  Run();
  EXPECT_TRUE(Has("caption Korvel (korvel.example.org)"));

  MemorySettings titled;
  titled.Attributes[u"title"] = u"Updates Büro";
  options.Settings = &titled;
  events.clear();
  Run();
  EXPECT_TRUE(Has("caption Updates Büro (korvel.example.org)"));
}

// Step 1 names AppStartPath and comes before the search; step 2 comes after the window is shown;
// both boxes use style 0.
TEST_F(StartUpTest, DebugBoxesComeBeforeTheSearchAndAfterTheDecision) {
  OfferPackages(true, true);
  options.DebugMode = true;
  Run();
  const auto step1 = At("box Korvel: Init Step 1 passed! AppStartPath = C:\\Setup\\");
  const auto step2 = At("box Korvel: Init Step 2 Passed");
  ASSERT_GE(step1, 0);
  ASSERT_GE(step2, 0);
  EXPECT_LT(step1, At("find C:\\Setup\\"));
  EXPECT_LT(At("show"), step2);
  ASSERT_EQ(platform.Messages.size(), 2u);
  EXPECT_EQ(platform.Messages[0].Style, 0u) << "plain box: OK, no icon";
  EXPECT_EQ(platform.Messages[1].Style, 0u);
}

// With no packages, step 2 still comes, after the no-items box.
TEST_F(StartUpTest, DebugStepTwoComesAfterTheNoItemsBox) {
  options.DebugMode = true;
  Run();
  EXPECT_LT(At("box Fehler: Alle Elemente sind schon aktuell!"), At("box Korvel: Init Step 2 Passed"));
}

TEST_F(StartUpTest, WithoutDebugNoDebugBoxes) {
  OfferPackages(true, true);
  Run();
  EXPECT_TRUE(platform.Messages.empty());
}

// Only checked "1" checks the main row and anything else unchecks it. The component id must match
// with case, an empty component is ignored, and the child name matches in any case ("SET").
TEST_F(StartUpTest, SetElementsPreselectMainRowsByExactIdAndStopTheCountdown) {
  struct Row {
    const char* name;
    std::map<std::u16string, std::u16string> set;
    bool runtimeChecked;
  };
  const Row rows[] = {
      {"checked 1", {{u"component", u"runtime"}, {u"checked", u"1"}}, true},
      {"no checked attribute unchecks", {{u"component", u"runtime"}}, false},
      {"checked true unchecks", {{u"component", u"runtime"}, {u"checked", u"true"}}, false},
      {"id compared with case", {{u"component", u"Runtime"}, {u"checked", u"0"}}, true},
      {"empty component does nothing", {{u"component", u""}, {u"checked", u"0"}}, true},
  };
  for (const Row& row : rows) {
    // Each row needs fresh lists and host so marks from the previous row are gone; Found and
    // Packages are copied from the fixture host that OfferPackages filled.
    SelectionLists fresh;
    RecordingHost freshHost(fresh, events);
    OfferPackages(true, false);
    freshHost.Found = host.Found;
    freshHost.Packages = host.Packages;
    MemorySettings settings;
    settings.Children.push_back({u"SET", row.set});
    options.Settings = &settings;
    StartUp(fresh, freshHost, options, seconds);
    const int runtimeRow = fresh.InstallList.Row(0).Id() == u"runtime" ? 0 : 1;
    EXPECT_EQ(fresh.InstallList.Checked(runtimeRow), row.runtimeChecked) << row.name;
    // The detail view follows the main view through the rules.
    EXPECT_EQ(fresh.InstallListDetail.Checked(0), row.runtimeChecked) << row.name;
  }
}

TEST_F(StartUpTest, APreselectionThatChangesAMarkStopsTheCountdownForGood) {
  OfferPackages(true, false);
  MemorySettings settings;
  // Viewer starts unchecked, so checking it changes a mark; that sends StopCountdown and leaves
  // Pause disabled.
  settings.Children.push_back({u"set", {{u"component", u"viewer"}, {u"checked", u"1"}}});
  options.Settings = &settings;
  int stops = 0;
  // Counts StopCountdown notifications sent by the lists during StartUp.
  lists.SubscribeControls([&](ControlChange change) { stops += change == ControlChange::StopCountdown; });
  Run();
  EXPECT_GT(stops, 0);
  EXPECT_FALSE(lists.PauseEnabled());
}

// Timer elements act after every set, whatever their place among the children. The last timer has
// no enabled attribute, which turns the countdown on, and its value 12 sets the seconds.
TEST_F(StartUpTest, TimerElementsComeAfterEverySetAndTheLastOneDecides) {
  OfferPackages(true, false);
  MemorySettings settings;
  settings.Children.push_back({u"Timer", {{u"enabled", u"0"}, {u"value", u"5"}}});
  settings.Children.push_back({u"set", {{u"component", u"viewer"}, {u"checked", u"1"}}});
  settings.Children.push_back({u"timer", {{u"value", u"12"}}});
  options.Settings = &settings;
  Run();
  EXPECT_TRUE(host.Enabled) << "the last timer element has no enabled attribute: on";
  EXPECT_TRUE(lists.PauseEnabled()) << "the pause button follows the timer, after the set stopped it";
  EXPECT_EQ(seconds, 12);
  // The countdown is switched off before the last timer switches it back on.
  EXPECT_LT(At("countdown off"), At("countdown on"));
}

TEST_F(StartUpTest, TimerValueConversion) {
  struct Row {
    const char* name;
    std::optional<std::u16string> value;
    std::int16_t expected;
  };
  // Decimal and "0x" hex are read, "$" hex is not, and 70000 wraps to 16 bits (70000 - 65536 =
  // 4464). Negatives are kept and leading blanks are allowed, but a trailing blank or non-number
  // keeps the count.
  const Row rows[] = {
      {"absent keeps the count", std::nullopt, 30}, {"10", u"10", 10},        {"$1E", u"$1E", 30},
      {"0x14", u"0x14", 20},                        {"70000 wraps", u"70000", 4464},
      {"-5", u"-5", -5},                            {"blanks before", u"  7", 7},
      {"not a number keeps", u"zehn", 30},          {"trailing blank keeps", u"7 ", 30},
      {"empty keeps", u"", 30},
  };
  for (const Row& row : rows) {
    seconds = 30;
    MemorySettings settings;
    Child timer{u"timer", {}};
    if (row.value) timer.Attributes[u"value"] = *row.value;
    settings.Children.push_back(timer);
    options.Settings = &settings;
    options.SilentMode = true;
    Run();
    EXPECT_EQ(seconds, row.expected) << row.name;
  }
}

// enabled "0" stops the countdown and disables Pause, while Install stays on because rows are
// checked.
TEST_F(StartUpTest, TimerDisabledStopsTheCountdownAndDisablesPause) {
  OfferPackages(true, true);
  MemorySettings settings;
  settings.Children.push_back({u"timer", {{u"enabled", u"0"}}});
  options.Settings = &settings;
  Run();
  EXPECT_FALSE(host.Enabled);
  EXPECT_FALSE(lists.PauseEnabled());
  EXPECT_TRUE(lists.InstallEnabled());
}

}  // namespace
