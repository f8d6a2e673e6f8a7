/*
 * Installs signal handlers for the length of a block and checks that the actions found before are
 * back when it ends. The cases set known handlers, enter the block, read the action in force
 * through Current, and read it again afterwards. Catch leaves the signal's number in caught, so a
 * raised signal shows that it arrived. SIGPIPE lies outside the fixture's care, so the case that
 * changes it saves and restores it on its own.
 */
#include "platform/process/signal_handlers.h"

#include <gtest/gtest.h>
#include <signal.h>

namespace {

volatile std::sig_atomic_t caught = 0;
void Catch(int sig) {
  caught = sig;
}
void Other(int) {}

struct sigaction Current(int sig) {
  // With no new action given, sigaction only reports the one in force, so looking changes nothing.
  struct sigaction action {};
  ::sigaction(sig, nullptr, &action);
  return action;
}

// Leaves SIGUSR1 and SIGUSR2 as they were found, whatever a case did to them.
class SignalHandlers : public ::testing::Test {
 protected:
  void SetUp() override {
    ::sigaction(SIGUSR1, nullptr, &usr1_);
    ::sigaction(SIGUSR2, nullptr, &usr2_);
    caught = 0;
  }
  void TearDown() override {
    ::sigaction(SIGUSR1, &usr1_, nullptr);
    ::sigaction(SIGUSR2, &usr2_, nullptr);
  }

 private:
  struct sigaction usr1_ {
  }, usr2_{};
};

TEST_F(SignalHandlers, InstalledRunsTheHandlerAndGivesThePreviousActionBack) {
  std::signal(SIGUSR1, Other);
  std::signal(SIGUSR2, SIG_DFL);
  {
    const signal_handlers::Rule rules[] = {{SIGUSR1, Catch, SA_RESTART, true},
                                           {SIGUSR2, Catch, 0, false}};
    signal_handlers::Installed installed(rules);
    EXPECT_EQ(Current(SIGUSR1).sa_handler, Catch);
    EXPECT_TRUE(Current(SIGUSR1).sa_flags & SA_RESTART);
    const struct sigaction held = Current(SIGUSR1), open = Current(SIGUSR2);
    // The rule ending in true blocks SIGTERM while its handler runs, the one ending in false does
    // not.
    EXPECT_TRUE(sigismember(&held.sa_mask, SIGTERM));
    EXPECT_FALSE(sigismember(&open.sa_mask, SIGTERM));
    ::raise(SIGUSR2);
    // raise returns after the handler has run, so caught is already set here.
    EXPECT_EQ(caught, SIGUSR2);
  }
  EXPECT_EQ(Current(SIGUSR1).sa_handler, Other);
  EXPECT_EQ(Current(SIGUSR2).sa_handler, SIG_DFL);
}

TEST_F(SignalHandlers, AtDefaultLeavesAHandlerTheProgramSetAlone) {
  std::signal(SIGUSR1, Other);
  std::signal(SIGUSR2, SIG_DFL);
  {
    const signal_handlers::Rule rules[] = {{SIGUSR1, Catch}, {SIGUSR2, Catch}};
    signal_handlers::Installed installed(rules, signal_handlers::Where::AtDefault);
    EXPECT_EQ(Current(SIGUSR1).sa_handler, Other);
    EXPECT_EQ(Current(SIGUSR2).sa_handler, Catch);
    // The program changes its own handler meanwhile: only what was taken is given back.
    std::signal(SIGUSR1, SIG_IGN);
  }
  // Putting Other back here would undo the program's own change.
  EXPECT_EQ(Current(SIGUSR1).sa_handler, SIG_IGN);
  EXPECT_EQ(Current(SIGUSR2).sa_handler, SIG_DFL);
}

TEST_F(SignalHandlers, BrokenPipesIgnoredNestsAndEndsWithTheActionBefore) {
  struct sigaction before {};
  ::sigaction(SIGPIPE, nullptr, &before);
  std::signal(SIGPIPE, Other);
  {
    signal_handlers::BrokenPipesIgnored outer;
    {
      signal_handlers::BrokenPipesIgnored inner;
      EXPECT_EQ(Current(SIGPIPE).sa_handler, SIG_IGN);
    }
    // The inner guard gives back the SIG_IGN it found, not Other.
    EXPECT_EQ(Current(SIGPIPE).sa_handler, SIG_IGN);
  }
  EXPECT_EQ(Current(SIGPIPE).sa_handler, Other);
  ::sigaction(SIGPIPE, &before, nullptr);
}

}  // namespace
