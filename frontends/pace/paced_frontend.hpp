#pragma once
#include <memory>

#include "common/frontend.hpp"
#include "frontends/pace/poll_pacer.hpp"

namespace vampires {

// A front-end without a person's input of its own (the scripted one) held to a pace: between
// polls it sleeps as the pacer says. The terminal front-end paces itself, waiting on its input.
class PacedFrontend final : public Frontend {
 public:
  PacedFrontend(std::unique_ptr<Frontend> inner, double pollsPerSecond);

  std::optional<Key> Poll(const Display& display) override;
  Key Read(const Display& display) override;
  void Finish(const Display& display) override { inner_->Finish(display); }

 private:
  std::unique_ptr<Frontend> inner_;
  PollPacer pacer_;
};

}  // namespace vampires
