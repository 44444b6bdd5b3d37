#include "crowd.h"

#include <poll.h>

#include <stdexcept>

namespace tunx::bench {
namespace {

using e2e::Clock;
using e2e::DoorRun;

const std::string kPageEnd = "(Q)UIT\x1b[0m";

// Sends keys to every member, then takes in what they answer, each until `end` has come
// after what it had received before; returns each member's time from its keys to its end.
std::vector<double> SendAndAwait(const std::vector<std::unique_ptr<PageSession>>& members,
                                 const std::string& keys, const std::string& end) {
  const std::size_t count = members.size();
  std::vector<std::size_t> before(count);
  std::vector<Clock::time_point> sent(count);
  std::vector<double> ms(count, -1);
  for (std::size_t i = 0; i < count; ++i) {
    DoorRun& run = members[i]->Run();
    before[i] = run.Received().size();
    sent[i] = Clock::now();
    run.Send(keys);
  }
  const Clock::time_point deadline = Clock::now() + e2e::kPatience;
  for (std::size_t done = 0; done < count;) {
    std::vector<pollfd> fds;
    std::vector<std::size_t> owners;
    for (std::size_t i = 0; i < count; ++i) {
      if (ms[i] >= 0) continue;
      fds.push_back({members[i]->Run().CallerFd(), POLLIN, 0});
      owners.push_back(i);
    }
    if (Clock::now() > deadline || poll(fds.data(), fds.size(), 100) < 0) {
      throw std::runtime_error("a member of the crowd stopped answering");
    }
    for (std::size_t k = 0; k < fds.size(); ++k) {
      if (fds[k].revents == 0) continue;
      const std::size_t i = owners[k];
      DoorRun& run = members[i]->Run();
      run.Pump(Clock::now());
      if (run.Received().find(end, before[i]) == std::string::npos) continue;
      ms[i] = std::chrono::duration<double, std::milli>(Clock::now() - sent[i]).count();
      ++done;
    }
  }
  return ms;
}

// Lets every member finish what it does after its answer, as a person's pause would.
void Settle() { poll(nullptr, 0, 20); }

}  // namespace

Crowd::Crowd(const std::string& folder, const e2e::DoorLaunch& launch, int size) {
  for (int i = 0; i < size; ++i) members_.push_back(std::make_unique<PageSession>(folder, launch));
}

void Crowd::OpenFile() {
  for (const auto& member : members_) {
    member->ReachMenu();
    member->OpenFile();
  }
}

double Crowd::SoloPage() {
  PageSession& first = *members_.front();
  first.NextPage();
  return first.Times().pageMs.back();
}

void Crowd::PageTogether(std::vector<double>& pageMs) {
  SendAndAwait(members_, "c", "c");
  Settle();
  const std::vector<double> ms = SendAndAwait(members_, "\r", kPageEnd);
  pageMs.insert(pageMs.end(), ms.begin(), ms.end());
  Settle();
}

}  // namespace tunx::bench
