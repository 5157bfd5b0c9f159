// SPDX-License-Identifier: MIT
// Runs a piece of a test on a thread of its own and treats one that does not end in time
// as a deadlock. A hung thread cannot be joined, so the test binary then aborts with the
// name of what hung; CTest reports the test as failed.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <string>
#include <thread>

inline void ExpectFinishes(const std::string& what, const std::function<void()>& body,
                           std::chrono::seconds limit = std::chrono::seconds(20)) {
  std::promise<void> done;
  std::future<void> finished = done.get_future();
  std::thread worker([&] {
    body();
    done.set_value();
  });
  if (finished.wait_for(limit) != std::future_status::ready) {
    std::fprintf(stderr, "deadlock: %s did not finish within %lld s\n", what.c_str(),
                 static_cast<long long>(limit.count()));
    std::fflush(stderr);
    std::abort();
  }
  worker.join();
}
