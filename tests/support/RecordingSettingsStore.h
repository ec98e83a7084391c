#pragma once
// The settings backend as an in-memory store that records every operation, in order, and can
// refuse the write of one named value as a full disk or a read-only file would.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "settings/Settings.h"

namespace ppm::test {

class RecordingSettingsStore : public SettingsBackend {
 public:
  bool OpenKey() override {
    Log.push_back("open");
    return OpenSucceeds;
  }
  std::optional<std::string> ReadText(const std::string& name) override {
    Log.push_back("read " + name);
    const auto found = Texts.find(name);
    return found == Texts.end() ? std::optional<std::string>() : found->second;
  }
  std::optional<std::int32_t> ReadInteger(const std::string& name) override {
    Log.push_back("read " + name);
    const auto found = Integers.find(name);
    return found == Integers.end() ? std::optional<std::int32_t>() : found->second;
  }
  void WriteText(const std::string& name, const std::string& value) override {
    Refuse(name);
    Log.push_back("write " + name);
    Texts[name] = value;
  }
  void WriteInteger(const std::string& name, std::int32_t value) override {
    Refuse(name);
    Log.push_back("write " + name);
    Integers[name] = value;
  }
  void CloseKey() override { Log.push_back("close"); }

  bool OpenSucceeds = true;
  std::string RefusedName;
  std::vector<std::string> Log;
  std::map<std::string, std::string> Texts;
  std::map<std::string, std::int32_t> Integers;

 private:
  void Refuse(const std::string& name) {
    if (name == RefusedName) {
      Log.push_back("refuse " + name);
      throw SettingsError(WriteRefusedText(name));
    }
  }
};

}  // namespace ppm::test
