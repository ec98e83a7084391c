#include "app/analysis/AnalysisPaths.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>
#include <utility>

namespace ppm {

namespace {

namespace fs = std::filesystem;

// A folder by its device and inode: the same folder whatever the links that led to it.
using FolderId = std::pair<dev_t, ino_t>;

// The system's text for an error number. The jobs read files on several threads, where strerror's
// shared buffer could hand one thread another's text: the caller's buffer instead.
std::string Reason(int error) { return std::error_code(error, std::generic_category()).message(); }

class Walk {
 public:
  explicit Walk(AnalysisPaths& paths) : Paths(paths) {}

  void Given(const std::string& path) {
    if (path == "-") {
      Paths.Entries.push_back({path, false, {}});
      return;
    }
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
      // Missing or unreadable: the analysis says so in its own words when it tries the file.
      Paths.Entries.push_back({path, false, {}});
      return;
    }
    if (!S_ISDIR(status.st_mode)) {
      Paths.Entries.push_back({path, false, {}});
      return;
    }
    Paths.AnyFolder = true;
    Folder(path, {status.st_dev, status.st_ino});
  }

 private:
  // The folder at path, already known to be one, whose id is on no folder above it.
  void Folder(const std::string& path, FolderId id) {
    Above.insert(id);
    std::error_code error;
    fs::directory_iterator entries(path, error);
    if (error) {
      Paths.Entries.push_back({path, true, "cannot read the folder: " + error.message()});
      Above.erase(id);
      return;
    }
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : entries) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    const std::string prefix = path.ends_with('/') ? path : path + "/";
    for (const std::string& name : names) Entry(prefix + name);
    Above.erase(id);
  }

  void Entry(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
      const int reason = errno;
      struct stat link {};
      const bool broken = reason == ENOENT && ::lstat(path.c_str(), &link) == 0;
      Paths.Entries.push_back(
          {path, true, broken ? "a symbolic link to nothing" : "cannot be read: " + Reason(reason)});
      return;
    }
    if (S_ISDIR(status.st_mode)) {
      const FolderId id{status.st_dev, status.st_ino};
      if (Above.contains(id)) {
        Paths.Notes.push_back(path + ": left out, a symbolic link back into a folder above it.");
        return;
      }
      Folder(path, id);
      return;
    }
    if (!S_ISREG(status.st_mode)) {
      Paths.Notes.push_back(path + ": left out, not a file.");
      return;
    }
    Paths.Entries.push_back({path, true, {}});
  }

  AnalysisPaths& Paths;
  std::set<FolderId> Above;  // the folders being walked, from the one given down
};

}  // namespace

AnalysisPaths ExpandAnalysisPaths(const std::vector<std::string>& paths) {
  AnalysisPaths expanded;
  Walk walk(expanded);
  for (const std::string& path : paths) walk.Given(path);
  return expanded;
}

}  // namespace ppm
