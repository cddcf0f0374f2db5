/*
 * Checks ModuleSequence, built from an array of init and fini pairs. Its construction runs the
 * init functions in array order and its destruction runs the fini functions in reverse, skipping
 * null entries. When an init throws, the exception leaves the constructor only after the earlier
 * modules' fini functions have run in reverse, and the failing module's own fini is never run.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "installer/program_modules.h"

namespace {

// Every init and fini records itself here; each test clears the log before it starts.
std::vector<std::string> calls;

template <int N>
void Init() {
  calls.push_back("init " + std::to_string(N));
}
template <int N>
void Fini() {
  calls.push_back("fini " + std::to_string(N));
}
void Fails() {
  calls.push_back("init fails");
  throw std::runtime_error("refused");
}

TEST(ModuleSequence, InitialisesInOrderAndFinalisesInReverse) {
  calls.clear();
  // Module 2 has no fini and module 3 has no init, yet fini 3 is still expected at the end.
  const ProgramModule modules[] = {{Init<1>, Fini<1>}, {Init<2>, nullptr}, {nullptr, Fini<3>}, {Init<4>, Fini<4>}};
  {
    ModuleSequence sequence(modules);
    EXPECT_EQ(calls, (std::vector<std::string>{"init 1", "init 2", "init 4"}));
    calls.clear();
  }
  EXPECT_EQ(calls, (std::vector<std::string>{"fini 4", "fini 3", "fini 1"}));
}

TEST(ModuleSequence, AFailingStartFinalisesOnlyTheModulesBeforeIt) {
  calls.clear();
  // Neither Fini<3> of the failing module nor anything of module 4, which was never started, may
  // appear in the log.
  const ProgramModule modules[] = {{Init<1>, Fini<1>}, {Init<2>, Fini<2>}, {Fails, Fini<3>}, {Init<4>, Fini<4>}};
  EXPECT_THROW(ModuleSequence sequence(modules), std::runtime_error);
  EXPECT_EQ(calls, (std::vector<std::string>{"init 1", "init 2", "init fails", "fini 2", "fini 1"}));
}

}  // namespace
