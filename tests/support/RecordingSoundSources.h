#pragma once
// The device's choice of input as a plain object: the sources and the metered source a test sets,
// every choice and volume reset recorded, and the change callback in the test's hands.

#include <functional>
#include <string>
#include <vector>

#include "capture/SoundSources.h"

namespace ppm::test {

class RecordingSoundSources final : public SoundSources {
 public:
  std::vector<SoundSource> Sources() const override { return List; }
  MeteredSource Metered() const override { return Now; }
  void Choose(const std::string& choice) override { Choices.push_back(choice); }
  void SetFullVolume() override { ++FullVolumeRequests; }
  void SetChangeCallback(std::function<void()> changed) override { Changed = std::move(changed); }

  std::vector<SoundSource> List;
  MeteredSource Now;
  std::vector<std::string> Choices;  // every choice made, in order
  int FullVolumeRequests = 0;
  std::function<void()> Changed;
};

}  // namespace ppm::test
