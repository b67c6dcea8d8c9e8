// Copyright 2026 Harrowfen. All rights reserved.
//
// YieldClock: what a long loop of the file list calls once per unit of work. It passes every
// call on to the window's YieldHost, which runs pending events at most once per interval (so
// the loop yields by time, not by amount of work), and before that, at most once per
// kFlushIntervalMs, runs a hook that shows the work gathered so far.

#ifndef TABLOQUILL_FILELIST_YIELD_CLOCK_H_
#define TABLOQUILL_FILELIST_YIELD_CLOCK_H_

#include <QElapsedTimer>
#include <functional>
#include <utility>

#include "shell/ui_host.h"

namespace tq {

class YieldClock {
 public:
  static constexpr qint64 kFlushIntervalMs = 10;

  // `host` may be null: the loop then never yields.
  explicit YieldClock(YieldHost* host) : host_(host) { since_flush_.start(); }

  void Tick() {
    if (before_yield_ && since_flush_.elapsed() >= kFlushIntervalMs) {
      before_yield_();
      since_flush_.restart();
    }
    if (host_ != nullptr) host_->Yield();
  }

  // Runs before a yield, at most once per kFlushIntervalMs; empty to clear.
  void SetBeforeYield(std::function<void()> hook) { before_yield_ = std::move(hook); }

 private:
  YieldHost* host_;
  QElapsedTimer since_flush_;
  std::function<void()> before_yield_;
};

}  // namespace tq

#endif  // TABLOQUILL_FILELIST_YIELD_CLOCK_H_
