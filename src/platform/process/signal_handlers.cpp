#include "platform/process/signal_handlers.h"

#include <signal.h>

namespace signal_handlers {

namespace {

struct sigaction ActionOf(const Rule& rule) {
  struct sigaction action {};
  action.sa_handler = rule.handler;
  if (rule.holdOthers) {
    sigfillset(&action.sa_mask);
  } else {
    sigemptyset(&action.sa_mask);
  }
  action.sa_flags = static_cast<int>(rule.flags);
  return action;
}

bool AtDefault(int sig) {
  struct sigaction current {};
  ::sigaction(sig, nullptr, &current);
  return current.sa_handler == SIG_DFL && !(current.sa_flags & SA_SIGINFO);
}

}  // namespace

Installed::Installed(std::span<const Rule> rules, Where where) {
  for (const Rule& rule : rules) {
    if (count_ == MAX_RULES) break;
    if (where == Where::AtDefault && !AtDefault(rule.signal)) continue;
    const struct sigaction action = ActionOf(rule);
    Saved& saved = saved_[count_++];
    saved.signal = rule.signal;
    ::sigaction(rule.signal, &action, &saved.action);
  }
}

Installed::~Installed() {
  // Backwards, so that a signal named twice ends with the action it had first.
  for (int i = count_; i-- > 0;) ::sigaction(saved_[i].signal, &saved_[i].action, nullptr);
}

void InstallForGood(std::span<const Rule> rules) {
  for (const Rule& rule : rules) {
    const struct sigaction action = ActionOf(rule);
    ::sigaction(rule.signal, &action, nullptr);
  }
}

namespace {

// SIG_IGN is no constant expression, so the rule is made once, when first asked for.
std::span<const Rule> PipeRules() {
  static const Rule ignore{SIGPIPE, SIG_IGN, 0, false};
  return {&ignore, 1};
}

}  // namespace

BrokenPipesIgnored::BrokenPipesIgnored() : installed_(PipeRules()) {}

void IgnoreBrokenPipes() {
  InstallForGood(PipeRules());
}

void EndByDefault(int sig) {
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  ::sigaction(sig, &standard, nullptr);
  ::raise(sig);
}

void StopByDefault(int sig, volatile std::sig_atomic_t& continued) {
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  struct sigaction ours {};
  ::sigaction(sig, &stop, &ours);
  sigset_t one, old;
  sigemptyset(&one);
  sigaddset(&one, sig);
  continued = 0;
  ::raise(sig);  // held until unblocked below, since the handler runs with it blocked
  ::sigprocmask(SIG_UNBLOCK, &one, &old);
  // Not stopped: in a process group without a job-control shell the kernel drops it. The sender
  // asked for a stop and can send SIGCONT, so stop anyway.
  if (!continued) ::raise(SIGSTOP);
  ::sigprocmask(SIG_SETMASK, &old, nullptr);
  ::sigaction(sig, &ours, nullptr);
}

}  // namespace signal_handlers
